#!/usr/bin/env bash
# Installs the Debian packages that building, running, packaging and testing Quillmap need.
# Does nothing when they are all present; safe to run any number of times.
set -euo pipefail

packages=(
    g++ cmake ninja-build make pkg-config
    clang libclang-rt-14-dev
    qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins libgl-dev libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgeographiclib-dev geographiclib-tools
    xvfb xauth xdotool x11-utils imagemagick openbox wmctrl
    fonts-liberation fontconfig libfontconfig-dev locales
    librsvg2-bin gzip man-db desktop-file-utils appstream lintian dpkg-dev fakeroot file
    util-linux strace
    nlohmann-json3-dev
    gdal-bin proj-bin
    libtiff-dev libgeotiff-dev libpugixml-dev
)

# A locale with a decimal comma, so the tests can show the settings file follows the user's
# decimal separator.
comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    echo "Generating the de_DE.UTF-8 locale for the tests"
    if [[ $(id -u) -eq 0 ]]; then
        localedef -i de_DE -f UTF-8 de_DE.UTF-8
    elif command -v sudo >/dev/null 2>&1; then
        sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
    else
        echo "Please run as root: localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
        return 1
    fi
}

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    comma_locale
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "Please run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi
comma_locale
