#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache lld
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-wine fonts-oxygen fonts-dejavu-core qt6-translations-l10n
    dpkg-dev desktop-file-utils appstream libglib2.0-bin lintian
    xvfb xauth xdotool x11-utils x11-xserver-utils openbox wmctrl xclip imagemagick
    clang clang-format libclang-rt-14-dev libbenchmark-dev
    icoutils lintian man-db
    libxcb1-dev
    xfwm4 metacity mutter kwin-x11 kwin-style-breeze dbus qt6-gtk-platformtheme
    weston xwayland qt6-wayland
    at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    --no-install-recommends "${missing[@]}"
