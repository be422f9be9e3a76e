#!/usr/bin/env bash
# Builds the program for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   bash scripts/windows.sh [step...]
#
# Steps, in the order "all" (the default) runs them:
#   deps       installs the cross compiler, Wine, Xvfb and Qt's Debian source
#   qt         cross-builds Qt once into the cache (see below)
#   build      cross-builds the program and its tests into build-windows/
#   resources  checks the icon, version record and manifest in vendaro2.exe
#   tests      runs the test suites under Wine (offscreen platform), but for
#              the 100 MB file (label "slow"; VENDARO_WINE_SLOW=1 runs it)
#   scenario   starts vendaro2.exe under Wine on Xvfb, opens and saves a file
#              through the native dialogs, takes a screenshot
#   dpi        draws every window under Wine at 144 dpi (150 %) through Qt's
#              windows platform: Qt's scale, each window's fit and no text cut
#   zip        packs build-windows/vendaro2-windows-x64.zip (the program,
#              vendaro2.com, the DLLs, licenses\ and README.txt) and starts
#              the unpacked copy under Wine
#   console    the unpacked zip under Wine's cmd: vendaro2.com is a console
#              program and vendaro2.exe a GUI one, and "vendaro2 check" and
#              "vendaro2 create" print before the prompt returns, with their
#              status
#   msi        builds build-windows/vendaro2-windows-x64.msi with wixl from
#              the zip's folder, installs it silently in a Wine prefix of its
#              own, checks the files, the Start-menu shortcut and the
#              uninstall entry, starts the installed program, uninstalls it
#              and checks that nothing of it is left
#   ci         all the steps, then one closing line "Windows: N passed, N
#              failed" over the test suites and the build, resources, scenario,
#              dpi, zip, console and msi checks
#
# Each step stops at its first failing command and is reported FAILED. A
# failed step does not stop the ones after it (except deps and qt, which all
# need); the script fails when any step failed, and names it.
#
# Qt is built from Debian's own source of the installed Qt version and kept in
# ${VENDARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vendaro2}/qt-<version>-<key>,
# where the key covers the configure line, the toolchain file and the patches,
# so a changed recipe builds a fresh Qt and an unchanged one is reused.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/compiler_cache.sh
source tests/wine/prefix.sh

cache=${VENDARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vendaro2}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
build=$root/build-windows
jobs=${VENDARO_JOBS:-$(nproc)}
nice_level=${VENDARO_NICE:-15}

log() { printf '== %s\n' "$*"; }
fail() {
    printf 'windows.sh: FAILED: %s\n' "$*" >&2
    exit 1
}
sudo_cmd() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
elapsed() { echo $(($(date +%s) - $1)); }

# ---------------------------------------------------------------- deps
packages=(
    cmake ninja-build dpkg-dev fonts-dejavu-core fonts-wine fonts-oxygen
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 libwine-dev
    xvfb xauth xdotool x11-utils openbox imagemagick
    icoutils zip unzip python3 wixl
)

apt_install() {
    DEBIAN_FRONTEND=noninteractive sudo_cmd apt-get install -y -qq \
        -o DPkg::Lock::Timeout=600 --no-install-recommends "$@"
}

# The deb-src line for the suite the machine already uses, so that
# "apt-get source" fetches the source of the installed Qt; sets src_added
# when it had to add it.
src_added=no
ensure_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    log "Adding the deb-src line for $suite"
    sudo_cmd tee /etc/apt/sources.list.d/vendaro2-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    src_added=yes
}

step_deps() {
    local missing=() p updated=0
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ensure_deb_src
    if [ "$src_added" = yes ]; then
        sudo_cmd apt-get update -qq -o DPkg::Lock::Timeout=600
        updated=1
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        log "Installing: ${missing[*]}"
        [ $updated -eq 1 ] || sudo_cmd apt-get update -qq -o DPkg::Lock::Timeout=600
        apt_install "${missing[@]}"
    fi
}

# ---------------------------------------------------------------- qt
qt_version() { dpkg-query -W -f='${Version}' qt6-base-dev; }

# Only what the program and its tests use: Core, Gui, Widgets, Test, the
# windows and offscreen platform plug-ins, the jpeg and ico image plug-ins.
# FreeType serves the offscreen plug-in and gives well-spaced text under Wine.
# The Direct2D platform plug-in (a second build of the windows one) and the
# GIF reader are left out: the program uses neither.
qt_configure_args=(
    -xplatform win32-g++ -qt-host-path /usr -release -shared
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-fontconfig -qt-freetype -no-zstd -no-vulkan
    -no-feature-sql -no-feature-network -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-direct2d -no-gif
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-doubleconversion
)
qt_cmake_args=(
    -G Ninja
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)

# Debian's source leaves out the tablet headers (src/3rdparty/wintab) that the
# windows plug-in includes. Wine's development package has the same two files;
# its wintab.h wants two macros from Wine's own Windows headers, which a small
# header in front of it gives.
qt_patch_source() {
    local dir=$1/src/3rdparty/wintab
    mkdir -p "$dir"
    cp /usr/include/wine/wine/windows/pktdef.h "$dir/pktdef.h"
    cp /usr/include/wine/wine/windows/wintab.h "$dir/wine_wintab.h"
    cat >"$dir/wintab.h" <<'EOF'
// Wine's tablet header, with the two macros it takes from Wine's own
// Windows headers.
#pragma once
#include <windows.h>
#ifndef API
#define API WINAPI
#endif
#ifndef DECL_WINELIB_TYPE_AW
#define DECL_WINELIB_TYPE_AW(type) __MINGW_TYPEDEF_AW(type)
#endif
#include "wine_wintab.h"
EOF
    # Qt 6.4 builds its DirectWrite font database into QtGui only together
    # with Direct2D, yet the windows plug-in refers to it with DirectWrite 3
    # alone, so without Direct2D the plug-in fails to link. The plug-in uses
    # that database only when asked for it (fontengine=directwrite).
    local integration=$1/src/plugins/platforms/windows/qwindowsintegration.cpp
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$integration"
    [ "$(grep -c '^#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$' "$integration")" = 2 ]
}
qt_patch_description() {
    echo "wintab from libwine-dev $(dpkg-query -W -f='${Version}' libwine-dev);" \
        "the windows plug-in's DirectWrite font database only with Direct2D"
}

qt_key() {
    {
        qt_version
        printf '%s\n' "${qt_configure_args[@]}" "${qt_cmake_args[@]}"
        cat "$toolchain"
        declare -f qt_patch_source
        qt_patch_description
        x86_64-w64-mingw32-g++-posix --version | head -n1
    } | sha256sum | cut -c1-12
}

qt_prefix() { echo "$cache/qt-$(qt_version | sed 's/[^A-Za-z0-9.]/_/g')-$(qt_key)"; }

# The offscreen platform reads its fonts from Qt's lib/fonts folder (on
# Windows it asks no system font service); it gets the fonts the Linux tests
# find through fontconfig.
# Tahoma is Wine's (the system's own on Windows), and Oxygen Mono stands in
# for Lucida Console as on Linux.
qt_offscreen_fonts() {
    local fonts=$1/lib/fonts file
    mkdir -p "$fonts"
    for file in /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/wine/fonts/tahoma.ttf \
        /usr/share/fonts/truetype/oxygen/OxygenMono-Regular.ttf; do
        [ -f "$fonts/$(basename "$file")" ] || cp "$file" "$fonts/"
    done
}

step_qt() {
    local prefix work src start
    prefix=$(qt_prefix)
    if [ -f "$prefix/.complete" ]; then
        log "Qt for Windows: cached in $prefix"
        qt_offscreen_fonts "$prefix"
        return 0
    fi
    work=$prefix.work
    rm -rf "$prefix" "$work"
    mkdir -p "$work"
    start=$(date +%s)
    log "Qt for Windows: fetching the source of qt6-base $(qt_version)"
    (cd "$work" && apt-get source -qq "qt6-base=$(qt_version)" >source.log 2>&1) ||
        { cat "$work/source.log"; fail "apt-get source qt6-base"; }
    src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    [ -n "$src" ] || fail "no source folder after apt-get source"
    qt_patch_source "$src"
    mkdir -p "$work/build"
    log "Qt for Windows: configuring (log: $work/configure.log)"
    local t0
    t0=$(date +%s)
    (cd "$work/build" && nice -n "$nice_level" "$src/configure" -prefix "$prefix" \
        "${qt_configure_args[@]}" -- "${qt_cmake_args[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$work/configure.log" 2>&1) ||
        { tail -n 60 "$work/configure.log"; fail "Qt configure"; }
    log "Qt for Windows: configured in $(elapsed "$t0") s; building with $jobs jobs (log: $work/build.log)"
    t0=$(date +%s)
    local TIMEFORMAT='%0R s wall, %0U s user, %0S s system'
    { time nice -n "$nice_level" cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1; } \
        2>"$work/build.time" || { tail -n 60 "$work/build.log"; fail "Qt build"; }
    log "Qt for Windows: built in $(cat "$work/build.time")"
    cmake --install "$work/build" >"$work/install.log" 2>&1 ||
        { tail -n 30 "$work/install.log"; fail "Qt install"; }
    qt_offscreen_fonts "$prefix"
    {
        echo "qt6-base $(qt_version)"
        echo "configure: ${qt_configure_args[*]} -- ${qt_cmake_args[*]}"
        qt_patch_description
        echo "built in $(elapsed "$start") s on $(nproc) processors; the build itself: $(cat "$work/build.time")"
    } >"$prefix/.complete"
    cp "$work/build/.ninja_log" "$prefix/.ninja_log"
    rm -rf "$work"
    log "Qt for Windows: installed in $prefix ($(du -sh "$prefix" | cut -f1)) after $(elapsed "$start") s"
}

# ---------------------------------------------------------------- build
qt_toolchain() { echo "$(qt_prefix)/lib/cmake/Qt6/qt.toolchain.cmake"; }

# Runs a Windows program of the build under Wine (see cmake/wine-run.sh.in).
wine_run() { "$build/wine-run.sh" "$@"; }

step_build() {
    local prefix start
    prefix=$(qt_prefix)
    [ -f "$prefix/.complete" ] || fail "Qt for Windows is not in $prefix: run 'bash scripts/windows.sh qt' first"
    start=$(date +%s)
    log "Configuring build-windows/"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$(qt_toolchain)" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${compiler_cache_args[@]}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; fail "configure build-windows/"; }
    mv "$build.configure.log" "$build/configure.log"
    # The build runs a tool under Wine, so the prefix is made first, alone.
    if [ ! -f "$build/wine/system.reg" ]; then
        log "Making the Wine prefix build-windows/wine"
        WINEDLLOVERRIDES="mscoree,mshtml=" new_wine_prefix "$build/wine" wine_run wineboot --init \
            >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; fail "wineboot"; }
    fi
    log "Building the program"
    nice -n "$nice_level" cmake --build "$build" --parallel "$jobs" --target vendaro2 \
        >"$build/build-program.log" 2>&1 || { grep -E 'error|Error' "$build/build-program.log" | head -n 40; fail "building vendaro2.exe"; }
    log "Building the tests (log: build-windows/build-tests.log)"
    # Every target that can be built is, so one failing suite hides no other.
    local status=0
    if ! nice -n "$nice_level" cmake --build "$build" --parallel "$jobs" -- -k 0 >"$build/build-tests.log" 2>&1; then
        log "Some targets did not build (build-windows/build-tests.log); their errors:"
        grep -E '(error|Error)[: ]' "$build/build-tests.log" | grep -v '^ninja: build stopped' | sort -u | head -n 60
        status=1
    fi
    log "Built in $(elapsed "$start") s"
    return $status
}

# ---------------------------------------------------------------- resources
step_resources() {
    local exe=$build/vendaro2.exe
    [ -f "$exe" ] || fail "no build-windows/vendaro2.exe: run the build step first"
    log "Checking the resources of vendaro2.exe"
    python3 "$root/scripts/check_resources.py" "$exe" "$build/assets/vendaro2.rc" || fail "the resources of vendaro2.exe"
}

# ---------------------------------------------------------------- tests
# Qt's Slovak texts, from Debian's package of the same Qt version.
slovak_qm() {
    local qm=/usr/share/qt6/translations/qtbase_sk.qm qm_version qt_upstream
    qm_version=$(dpkg-query -W -f='${Version}' qt6-translations-l10n)
    qt_upstream=$(qt_version)
    [ "${qm_version%%[-+]*}" = "${qt_upstream%%[-+]*}" ] ||
        fail "qtbase_sk.qm is of Qt $qm_version, the cross-built Qt is $qt_upstream"
    echo "$qm"
}

step_tests() {
    local start
    [ -f "$build/CTestTestfile.cmake" ] || fail "no build-windows/: run the build step first"
    # The suites run with the cross-built Qt's DLLs, so they find Qt's
    # translations where that Qt keeps them, as an installed Qt would.
    local prefix qm
    prefix=$(qt_prefix)
    qm=$(slovak_qm)
    mkdir -p "$prefix/translations"
    cp "$qm" "$prefix/translations/"
    qt_offscreen_fonts "$prefix"
    start=$(date +%s)
    log "Running the test suites under Wine (log: build-windows/tests.log)"
    # A suite whose executable did not build fails with "not built".
    local status=0
    rm -f "$build/tests.counts"
    # The 100 MB file (label "slow") is read here by the same calls as the
    # smaller files of tst_faults; it runs in the native build, and
    # VENDARO_WINE_SLOW=1 runs it here too.
    local exclude=(--label-exclude slow)
    [ "${VENDARO_WINE_SLOW:-0}" != 1 ] || exclude=()
    (cd "$build" && nice -n "$nice_level" ctest -V --timeout 600 --no-tests=error "${exclude[@]}") \
        >"$build/tests.log" 2>&1 || status=1
    python3 "$root/scripts/ctest_summary.py" "$build/tests.log" "$build/tests.counts" || status=1
    log "Tests ran for $(elapsed "$start") s"
    return $status
}

# ---------------------------------------------------------------- scenario
step_scenario() {
    [ -f "$build/vendaro2.exe" ] || fail "no build-windows/vendaro2.exe: run the build step first"
    log "Open and Save through the native dialogs under Wine (pictures: build-windows/pictures)"
    bash "$root/tests/wine/open_save.sh" "$build/pictures" \
        "$build/wine-run.sh" "$build/vendaro2.exe" || fail "the scenario under Wine"
}

# ---------------------------------------------------------------- dpi
# 144 dpi alone keeps the step short; tests/wine/dpi.sh takes 120 too.
step_dpi() {
    local render=$build/tests/render/render_windows.exe
    [ -f "$render" ] || fail "no build-windows/tests/render/render_windows.exe: run the build step first"
    log "Every window under Wine at 144 dpi (pictures: build-windows/pictures/dpi)"
    bash "$root/tests/wine/dpi.sh" "$build/pictures/dpi" "$build/wine-run.sh" "$render" 144 ||
        fail "the windows at 144 dpi under Wine"
}

# ---------------------------------------------------------------- zip
dll_imports() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# A DLL the system brings: an API set (api-ms-win-*, which Windows resolves
# to its own DLLs) or one that Wine provides as part of Windows.
system_dll() {
    local name=${1,,}
    case $name in api-ms-win-* | ext-ms-win-*) return 0 ;; esac
    [ -n "$(find /usr/lib/x86_64-linux-gnu/wine/x86_64-windows -maxdepth 1 -iname "$name" -print -quit)" ]
}

declare -A bundled=()
# Adds the DLLs that a file imports, and theirs in turn, from the Qt and
# MinGW folders; a DLL found in neither must be one of the system's.
bundle_imports() {
    local file=$1 name dir found imports
    # An assignment, not the loop's list: there a failed objdump would go unseen.
    imports=$(dll_imports "$file")
    for name in $imports; do
        [ -z "${bundled[${name,,}]:-}" ] || continue
        found=""
        for dir in "${dll_dirs[@]}"; do
            found=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit)
            [ -z "$found" ] || break
        done
        if [ -n "$found" ]; then
            bundled[${name,,}]=$found
            bundle_imports "$found"
        elif ! system_dll "$name"; then
            fail "$(basename "$file") needs $name, which is neither Qt's, MinGW's nor the system's"
        fi
    done
}

# A text file as Windows' own tools read it: CR LF, UTF-8 with its mark.
windows_text() {
    { printf '\xEF\xBB\xBF' && sed 's/\r$//; s/$/\r/' "$1"; } >"$2"
}

# The version of project() in CMakeLists.txt, as the build wrote it.
project_version() {
    sed -n 's/^#define VENDARO_VERSION "\(.*\)"$/\1/p' "$build/generated/version.h"
}

# "package version (source package version)" of the Debian package that
# installed a file.
package_of() {
    local package
    package=$(dpkg-query -S "$(realpath "$1")" | head -n1 | cut -d: -f1)
    dpkg-query -W -f='${Package} ${Version} (source ${source:Package} ${source:Version})' "$package"
}

# The licences of what the folder ships, in licenses\: the texts come from
# Debian's packages of the same builds (Qt's source package, the MinGW-w64
# runtime), and NOTICE.txt says which file covers which DLL and where the
# source is. A DLL it cannot place fails the step.
licences() {
    local stage=$1 dir=$1/licenses qt_upstream qt_short dll name gcc_dll pthread_dll
    local qt_dlls="" gcc_dlls="" pthread_dlls=""
    mkdir -p "$dir"
    qt_upstream=$(qt_version)
    qt_short=${qt_upstream%%[-+]*}
    [ "$(dpkg-query -W -f='${Version}' libqt6core6)" = "$qt_upstream" ] ||
        fail "libqt6core6's copyright is not of qt6-base $qt_upstream"
    gcc_dll=$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)
    pthread_dll=$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)
    grep -q 'GCC RUNTIME LIBRARY EXCEPTION' /usr/share/doc/gcc-mingw-w64-base/copyright ||
        fail "gcc-mingw-w64-base's copyright lacks the GCC Runtime Library Exception"
    grep -q 'winpthreads' /usr/share/doc/mingw-w64-x86-64-dev/copyright ||
        fail "mingw-w64-x86-64-dev's copyright lacks winpthreads"
    windows_text /usr/share/common-licenses/LGPL-3 "$dir/LGPL-3.0.txt"
    windows_text /usr/share/common-licenses/GPL-3 "$dir/GPL-3.0.txt"
    windows_text /usr/share/doc/libqt6core6/copyright "$dir/Qt.txt"
    windows_text /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/GCC-runtime.txt"
    windows_text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/mingw-w64.txt"
    while read -r dll; do
        name=${dll#"$stage"/}
        name=${name//\//\\}
        case ${name,,} in
        qt6*.dll | platforms\\* | styles\\* | imageformats\\*) qt_dlls+="  $name"$'\n' ;;
        libstdc++-6.dll | libgcc_s_*.dll) gcc_dlls+="  $name"$'\n' ;;
        libwinpthread-1.dll) pthread_dlls+="  $name"$'\n' ;;
        *) fail "no licence known for $name" ;;
        esac
    done < <(find "$stage" -iname '*.dll' | sort)
    [ -n "$qt_dlls" ] && [ -n "$gcc_dlls" ] && [ -n "$pthread_dlls" ] ||
        fail "the folder lacks the Qt, GCC or winpthreads DLLs that the notice names"
    cat >"$dir/NOTICE.unix" <<EOF
Vendaro 2 $(project_version)
(c) 2026 Tatrasoft. All rights reserved. The program (vendaro2.exe and
vendaro2.com), its pictures and its texts are the work of Tatrasoft.

The program uses the libraries below, shipped in this folder as they were
built. Each keeps its own licence; the texts are in this folder.

Qt $qt_short (The Qt Company Ltd. and others), under the GNU Lesser General
Public License version 3 (LGPL-3.0.txt, which adds to GPL-3.0.txt):
${qt_dlls}  and translations\\qtbase_sk.qm.
  Qt's copyright file, with the libraries built into these DLLs (FreeType,
  HarfBuzz, libpng, zlib, PCRE2, double-conversion, md4c and others) and
  their licences, is Qt.txt. qjpeg.dll holds libjpeg: this software is
  based in part on the work of the Independent JPEG Group.

  Source: Debian's source package qt6-base $qt_upstream, which Debian
    keeps in its archive of every released version
    ("apt-get source qt6-base=$qt_upstream" on Debian 12),
  configured with
    ${qt_configure_args[*]}
  and two changes for this build:
  - src/3rdparty/wintab: the tablet headers pktdef.h and wintab.h, which
    Debian's source leaves out, from Wine ($(qt_patch_description | sed 's/^wintab from //; s/;.*//')),
    behind a wintab.h that defines API as WINAPI and
    DECL_WINELIB_TYPE_AW(type) as __MINGW_TYPEDEF_AW(type);
  - src/plugins/platforms/windows/qwindowsintegration.cpp: both lines
    "#if QT_CONFIG(directwrite3)" read
    "#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)".
  These DLLs may be replaced with another build of Qt $qt_short.

The GCC runtime, under the GNU General Public License version 3
(GPL-3.0.txt) with the GCC Runtime Library Exception version 3.1 (its text
is in GCC-runtime.txt):
${gcc_dlls}  from Debian's $(package_of "$gcc_dll");
  source: Debian's source package of that version, in Debian's archive.

winpthreads of MinGW-w64, under the MIT (Expat) licence and the BSD
licence of its pthread.h (mingw-w64.txt, mingw-w64-libraries/winpthreads):
${pthread_dlls}  from Debian's $(package_of "$pthread_dll");
  source: Debian's source package of that version, in Debian's archive.
EOF
    windows_text "$dir/NOTICE.unix" "$dir/NOTICE.txt"
    rm "$dir/NOTICE.unix"
}

step_zip() {
    local exe=$build/vendaro2.exe prefix stage zip=$build/vendaro2-windows-x64.zip plugin dll
    prefix=$(qt_prefix)
    [ -f "$exe" ] || fail "no build-windows/vendaro2.exe: run the build step first"
    dll_dirs=("$prefix/bin")
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
        dll_dirs+=("$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")")")
    done
    stage=$build/zip/vendaro2
    rm -rf "$build/zip" "$zip"
    mkdir -p "$stage"
    [ -f "$build/vendaro2.com" ] || fail "no build-windows/vendaro2.com: run the build step first"
    cp "$exe" "$build/vendaro2.com" "$stage/"
    x86_64-w64-mingw32-strip "$stage/vendaro2.exe" "$stage/vendaro2.com"
    bundle_imports "$exe"
    bundle_imports "$build/vendaro2.com"
    # The plug-ins the program loads: the Windows platform, the style that
    # follows the system's visual style, and JPEG for the about box picture.
    for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll; do
        [ -f "$prefix/plugins/$plugin" ] || fail "Qt has no plug-in $plugin"
        mkdir -p "$stage/$(dirname "$plugin")"
        cp "$prefix/plugins/$plugin" "$stage/$plugin"
        bundle_imports "$prefix/plugins/$plugin"
    done
    for dll in "${bundled[@]}"; do
        cp "$dll" "$stage/"
    done
    # Symbols serve no user: stripped, the zip is about half the size.
    find "$stage" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    # Qt's own Slovak texts (its dialogs and context menus), where the
    # program looks for them: translations/ beside the executable.
    mkdir -p "$stage/translations"
    local qm
    qm=$(slovak_qm)
    cp "$qm" "$stage/translations/"
    licences "$stage"
    windows_text "$root/assets/windows/README.txt" "$stage/README.txt"
    (cd "$build/zip" && zip -q -X -r -9 "$zip" vendaro2)
    log "Packed $(basename "$zip") ($(du -h "$zip" | cut -f1)):"
    (cd "$build/zip" && find vendaro2 -type f | sort | while read -r f; do
        printf '   %8s  %s\n' "$(du -h "$f" | cut -f1)" "$f"
    done)

    log "Starting the unpacked zip under Wine, with no other DLL folder"
    local unpacked
    unpacked=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-zip.XXXXXX")
    unzip -q "$zip" -d "$unpacked"
    if ! env -u WINEPATH WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        bash "$root/tests/wine/open_save.sh" --start-only "$build/pictures/zip" \
        wine "$unpacked/vendaro2/vendaro2.exe"; then
        rm -rf "$unpacked"
        fail "the unpacked zip does not start"
    fi
    rm -rf "$unpacked"
}

# ---------------------------------------------------------------- console
step_console() {
    local stage=$build/zip/vendaro2
    [ -f "$stage/vendaro2.exe" ] || fail "no build-windows/zip/vendaro2: run the zip step first"
    log "The commands in Wine's cmd, from the zip's folder"
    WINEPREFIX="$build/wine" bash "$root/tests/wine/console.sh" "$stage" ||
        fail "the commands in a console"
}

# ---------------------------------------------------------------- msi
# The installer, from the zip's folder: the files are listed by wixl-heat
# (each in a component of its own, under INSTALLDIR), the rest is
# assets/windows/vendaro2.wxs.in as the build configured it.
step_msi() {
    local stage=$build/zip/vendaro2 msi=$build/vendaro2-windows-x64.msi t0 version
    [ -f "$stage/vendaro2.exe" ] || fail "no build-windows/zip/vendaro2: run the zip step first"
    [ -f "$build/assets/vendaro2.wxs" ] || fail "no build-windows/assets/vendaro2.wxs: run the build step first"
    version=$(project_version)
    t0=$(date +%s%N)
    rm -f "$msi"
    cp "$root/assets/mainicon.ico" "$build/zip/vendaro2.ico"
    cp "$build/assets/vendaro2.wxs" "$build/zip/vendaro2.wxs"
    # wixl takes Source paths relative to the folder it runs in. Each folder
    # of the program is removed at the uninstall by the first component in
    # it, as Windows Installer wants for folders in the user's profile.
    (cd "$build/zip" && find vendaro2 -type f | LC_ALL=C sort |
        wixl-heat --prefix vendaro2/ --directory-ref INSTALLDIR --component-group Files \
            --var var.SourceDir --win64 >files-heat.wxs)
    awk 'match($0, /<Directory Id="[^"]*"/) { pending = substr($0, RSTART + 15, RLENGTH - 16) }
        { print }
        /<Component / && pending != "" {
            print "<RemoveFolder Id=\"rm" pending "\" On=\"uninstall\"/>"
            pending = ""
        }' "$build/zip/files-heat.wxs" >"$build/zip/files.wxs"
    [ "$(grep -c '<RemoveFolder ' "$build/zip/files.wxs")" = "$(grep -c '<Directory ' "$build/zip/files.wxs")" ] ||
        fail "not every folder of the program is removed at the uninstall"
    local size
    size=$(du -sk --apparent-size "$stage" | cut -f1)
    (cd "$build/zip" && wixl -a x64 -D SourceDir=vendaro2 -D Win64=yes -D SizeKB="$size" \
        -o "$msi" vendaro2.wxs files.wxs) || fail "wixl"
    log "Built $(basename "$msi") ($(du -h "$msi" | cut -f1)) in $((($(date +%s%N) - t0) / 1000000)) ms"
    # The same files as an older version, with a product code of its own, for
    # the test to install first: the package must replace it.
    sed -e 's/Product Id="[^"]*"/Product Id="'"$(cat /proc/sys/kernel/random/uuid)"'"/' \
        -e 's/ Version="[0-9.]*"/ Version="1.0.0"/' "$build/zip/vendaro2.wxs" >"$build/zip/older.wxs"
    (cd "$build/zip" && wixl -a x64 -D SourceDir=vendaro2 -D Win64=yes -D SizeKB="$size" \
        -o older.msi older.wxs files.wxs) || fail "wixl (the older package)"
    log "Installing, starting and uninstalling it under Wine (prefix build-windows/wine-msi)"
    WINEPREFIX="$build/wine-msi" bash "$root/tests/wine/msi.sh" "$msi" "$stage" "$version" \
        "$build/pictures/msi" "$build/zip/older.msi" || fail "the installer under Wine"
}

# ---------------------------------------------------------------- main
# Wine's server and anything left in this build's prefix end with the script.
stop_wine() {
    local prefix
    for prefix in "$build/wine" "$build/wine-msi"; do
        if [ -d "$prefix" ]; then
            WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        fi
    done
}
trap stop_wine EXIT

# Each step runs in a subshell of its own that stops at its first failing
# command; the steps after a failed one still run where they can (a failed
# check does not hide the others), except after deps and qt, which everything
# needs. run_step itself always succeeds and records the step's status in
# outcome[]: it is never called from the condition of an if, while or until,
# nor beside && or ||, because bash ignores set -e in everything run from
# there, that subshell included.
results=()
failed_steps=()
declare -A outcome=()
run_step() {
    local t0=$SECONDS status
    set +e
    (
        set -e
        "step_$1"
    )
    status=$?
    set -e
    results+=("$(printf '%-10s %-7s %5d s' "$1" "$([ $status -eq 0 ] && echo ok || echo FAILED)" $((SECONDS - t0)))")
    [ $status -eq 0 ] || failed_steps+=("$1")
    outcome[$1]=$status
}

all_steps=(deps qt build resources tests scenario dpi zip console msi)
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(all)
for s in "${steps[@]}"; do
    case " all ci ${all_steps[*]} " in
    *" $s "*) ;;
    *) fail "unknown step '$s'; the steps: all ci ${all_steps[*]}" ;;
    esac
done
ci=no
for s in "${steps[@]}"; do
    case $s in
    all | ci)
        [ "$s" = ci ] && ci=yes
        for a in "${all_steps[@]}"; do
            run_step "$a"
            if [ "${outcome[$a]}" != 0 ] && { [ "$a" = deps ] || [ "$a" = qt ]; }; then
                break
            fi
        done
        ;;
    *) run_step "$s" ;;
    esac
done

log "Steps:"
printf '   %s\n' "${results[@]}"
if [ "$ci" = yes ]; then
    # One closing line over every Windows check: each test suite, and the
    # build, resources, scenario, dpi and zip steps; a check that could not run
    # counts as failed.
    passed=0
    failed=0
    if [ -n "${outcome[tests]:-}" ] && [ -s "$build/tests.counts" ]; then
        read -r passed failed <"$build/tests.counts"
    else
        echo "not run: the test suites" >&2
        failed=1
    fi
    for a in build resources scenario dpi zip console msi; do
        if [ "${outcome[$a]:-}" = 0 ]; then
            passed=$((passed + 1))
        else
            [ -n "${outcome[$a]:-}" ] || echo "not run: the $a step" >&2
            failed=$((failed + 1))
        fi
    done
    echo "Windows: $passed passed, $failed failed"
fi
[ ${#failed_steps[@]} -eq 0 ] || fail "steps failed: ${failed_steps[*]}"
log "Windows: done"
