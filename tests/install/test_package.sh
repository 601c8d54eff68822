#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, named quillmap_VERSION_amd64.deb,
# without lintian errors, holding every file an installed program needs, its binaries stripped
# and its dependencies computed from them.
# Usage: bash test_package.sh <build dir> <application id> <1 when quillmap-tool is built, else 0>
set -euo pipefail
BUILD=$(realpath "$1")
ID=$2
WITH_TOOL=$3
OUT=$(mktemp -d /tmp/quillmap-package.XXXXXX)
trap 'rm -rf "$OUT"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

version=$(sed -nE 's/^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)/\1/p' "$BUILD/CPackConfig.cmake")
[[ -n "$version" ]] || fail "no package version in $BUILD/CPackConfig.cmake"
cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$OUT/cpack.log")"
deb=$OUT/quillmap_${version}_amd64.deb
[[ -f "$deb" ]] || fail "no $(basename "$deb"); made: $(ls "$OUT")"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

programs=(quillmap)
[[ "$WITH_TOOL" == 1 ]] && programs+=(quillmap-tool)
expected=()
for program in "${programs[@]}"; do
    expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
# The GeoTIFF module, which the programs open from ../lib/ARCH/quillmap/ beside their own folder.
module=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillmap/quillmap-geotiff.so
expected+=("$module")
for name in USA.bmp Europe.bmp Mexico.bmp Canada.bmp World.bmp Mercator.ini; do
    expected+=("usr/share/quillmap/$name")
done
expected+=(
    "usr/share/applications/$ID.desktop"
    "usr/share/metainfo/$ID.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$ID.svg"
    "usr/share/icons/hicolor/48x48/apps/$ID.png"
    "usr/share/icons/hicolor/128x128/apps/$ID.png"
    "usr/share/icons/hicolor/256x256/apps/$ID.png"
    usr/share/doc/quillmap/copyright
    usr/share/doc/quillmap/changelog.gz
)
listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[[ "$listed" == "$wanted" ]] ||
    fail "the package's files differ from the expected ones:$(echo; diff <(echo "$wanted") <(echo "$listed"))"

depends=$(dpkg-deb --field "$deb" Depends)
[[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] ||
    fail "dependencies not computed from the binaries: '$depends'"
[[ "$depends" == *libgeotiff* && "$depends" == *libtiff* ]] ||
    fail "the GeoTIFF module's libraries are not among the dependencies: '$depends'"
[[ "$depends" == *qt6-image-formats-plugins* ]] ||
    fail "the TIFF and WebP readers are not among the dependencies: '$depends'"

dpkg-deb --extract "$deb" "$OUT/root"
for file in "${programs[@]/#/usr/bin/}" "$module"; do
    description=$(file -b "$OUT/root/$file")
    [[ "$description" == *ELF*", stripped"* ]] || fail "$file is not stripped: $description"
    runpath=$(readelf -d "$OUT/root/$file" | grep -E 'R(UN)?PATH' || true)
    [[ -z "$runpath" ]] || fail "$file keeps the build's run path: $runpath"
done
changelog_version=$(zcat "$OUT/root/usr/share/doc/quillmap/changelog.gz" |
    sed -nE '1s/^quillmap \(([^)]*)\).*/\1/p')
[[ "$changelog_version" == "$version" ]] ||
    fail "the Debian changelog's version '$changelog_version' is not the package's '$version'"
for program in "${programs[@]}"; do
    page=$OUT/root/usr/share/man/man1/$program.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "$program(1) has mistakes: $warnings"
done
echo "PASS: $(basename "$deb"): no lintian errors, ${#expected[@]} files, stripped, shlibdeps"
