#!/usr/bin/env bash
# The programs start without libtiff, libgeotiff and PROJ, which only a GeoTIFF needs: neither
# they nor any library they load at start needs them, while the GeoTIFF module does.
# Usage: bash test_lazy_libraries.sh <GeoTIFF module> <program>...
set -euo pipefail
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
module=$1
shift
geotiff='^lib(tiff|geotiff|proj)\.so'

needed() {
    readelf -d "$1" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'
}

[[ -f "$module" ]] || fail "no GeoTIFF module at $module"
for library in libtiff libgeotiff; do
    needed "$module" | grep -qE "^$library\.so" || fail "$module does not need $library"
done
for program in "$@"; do
    [[ -x "$program" ]] || fail "no program at $program"
    direct=$(needed "$program" | grep -E "$geotiff" || true)
    [[ -z "$direct" ]] || fail "$program needs $direct"
    # The whole tree the dynamic loader brings in at start.
    loaded=$(ldd "$program" | awk '{ print $1 }' | grep -E "$geotiff" || true)
    [[ -z "$loaded" ]] || fail "$program loads $(echo $loaded) at start"
done
echo "PASS: $* start without libtiff, libgeotiff and PROJ"
