#!/usr/bin/env bash
# Each screenshot the AppStream metadata names is a file of the repository, at the path its
# address gives under the branch, and a PNG of the size the metadata states.
# Usage: bash test_screenshot.sh <metainfo.xml> <source folder>
set -euo pipefail
metainfo=$1
source=$2
found=0
while read -r width height address; do
    found=$((found + 1))
    [[ "$address" == https://* ]] || { echo "FAIL: $address is no https address" >&2; exit 1; }
    path=${address#*/main/}
    [[ "$path" != "$address" && -f "$source/$path" ]] ||
        { echo "FAIL: $address names no file of the repository" >&2; exit 1; }
    size=$(identify -format '%m %w %h' "$source/$path")
    [[ "$size" == "PNG $width $height" ]] ||
        { echo "FAIL: $path is '$size', the metadata says PNG $width x $height" >&2; exit 1; }
done < <(sed -nE 's|.*<image type="source" width="([0-9]+)" height="([0-9]+)">([^<]+)</image>.*|\1 \2 \3|p' "$metainfo")
(( found > 0 )) || { echo "FAIL: the metadata names no screenshot image" >&2; exit 1; }
echo "PASS: $found screenshot(s) in the repository"
