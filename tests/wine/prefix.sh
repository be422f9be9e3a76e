# shellcheck shell=bash
# A new Wine prefix, as "wineboot --init" makes it, copied from a pristine one
# kept in the project's cache: wineboot takes some 10 s of processor time
# (20 s beside other work on two cores), a copy about a second. The pristine
# prefix is made once for each Wine version and WINEDLLOVERRIDES (which
# decide what wineboot sets up), with the caller's environment, and no
# program runs in it afterwards. Sourced by scripts/windows.sh and
# tests/wine/msi.sh.
#
#   new_wine_prefix <prefix> <command that runs wineboot --init...>
#
# The command runs with WINEPREFIX set to the pristine prefix's folder. The
# prefix given is removed first. VENDARO_WINE_TEMPLATE=0 runs the command in
# the prefix itself instead.
new_wine_prefix() {
    local prefix=$1 cache key template
    shift
    rm -rf "$prefix"
    if [ "${VENDARO_WINE_TEMPLATE:-1}" = 0 ]; then
        WINEPREFIX="$prefix" "$@" || return 1
        WINEPREFIX="$prefix" wineserver -w
        return
    fi
    cache=${VENDARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vendaro2}/wine-prefixes
    key=$({
        wine --version
        echo "${WINEDLLOVERRIDES:-}"
    } | sha1sum | cut -c1-16)
    template=$cache/$key
    if [ ! -f "$template.complete" ]; then
        rm -rf "$template" "$template.new"
        mkdir -p "$cache"
        WINEPREFIX="$template.new" "$@" || return 1
        WINEPREFIX="$template.new" wineserver -w || return 1
        mv "$template.new" "$template" || return 1
        touch "$template.complete" || return 1
    fi
    cp -a "$template" "$prefix"
}
