#!/usr/bin/env bash
# A million points through `quillmap-tool convert` from standard input, each direction beside
# PROJ's cs2cs converting the same points in the same direction, in one run:
#   lat lon -> map       quillmap-tool convert --inverse   against  cs2cs EPSG:4326 -> EPSG:3857
#   map -> lat lon       quillmap-tool convert             against  cs2cs EPSG:3857 -> EPSG:4326
#   map -> angle texts   quillmap-tool convert --dms       against  the same, in cs2cs's d'" form
# The points are the same for both sides of a pair: random latitudes and longitudes over the lower
# 48 states for the inverse; for the forward pairs, random pixels of USA.bmp, and for cs2cs the
# spherical Mercator metres of the very places those pixels are (found once, untimed, by the tool
# and cs2cs themselves). Each run times the tool and then its cs2cs partner, one right after the
# other, and takes their ratio; RUNS runs (default 5) are made and each pair's median wall times
# and the median of its per-run ratios are reported.
# Usage: bash bench/convert_vs_cs2cs.sh [path-to-quillmap-tool]   (RUNS=9 for more runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/default/bin/quillmap-tool}
runs=${RUNS:-5}
points=1000000
for need in "$tool" cs2cs awk; do
    command -v "$need" >/dev/null || { echo "not found: $need (make build; tools/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/Mercator.ini" "$work/"
settings="--settings $work/Mercator.ini USA.bmp"

awk -v n=$points 'BEGIN { srand(34); for (i = 0; i < n; i++) printf "%.10f %.10f\n", 24 + rand() * 26, -125 + rand() * 59 }' >"$work/latlon"
awk -v n=$points 'BEGIN { srand(12); for (i = 0; i < n; i++) printf "%d %d\n", int(rand() * 638), int(rand() * 373) }' >"$work/pixels"
# The places of those pixels, as metres for cs2cs's side of the forward pairs.
# shellcheck disable=SC2086
"$tool" convert $settings <"$work/pixels" >"$work/pixel-latlon"
cs2cs -f %.6f EPSG:4326 EPSG:3857 <"$work/pixel-latlon" | awk '{ print $1, $2 }' >"$work/metres"

names=("lat lon -> map      (convert --inverse  / cs2cs EPSG:4326 EPSG:3857)"
       "map -> lat lon      (convert            / cs2cs EPSG:3857 EPSG:4326)"
       "map -> angle texts  (convert --dms      / cs2cs EPSG:3857 EPSG:4326, d'\")")
ours=("$tool convert --inverse $settings <$work/latlon"
      "$tool convert $settings <$work/pixels"
      "$tool convert --dms $settings <$work/pixels")
theirs=("cs2cs EPSG:4326 EPSG:3857 <$work/latlon"
        "cs2cs -f %.10f EPSG:3857 EPSG:4326 <$work/metres"
        "cs2cs EPSG:3857 EPSG:4326 <$work/metres")

# Runs a command, checks it wrote a line per point; prints its wall time in milliseconds.
timed() {
    local start end
    start=$(date +%s%N)
    bash -c "$1" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s%N)
    [[ $(wc -l <"$work/out") -eq $points ]] || { echo "wrong output: $1" >&2; exit 1; }
    echo $(((end - start) / 1000000))
}

declare -A our_ms their_ms ratios
for ((r = 0; r < runs; r++)); do
    for i in "${!ours[@]}"; do
        a=$(timed "${ours[$i]}")
        b=$(timed "${theirs[$i]}")
        our_ms[$i]+="$a "
        their_ms[$i]+="$b "
        ratios[$i]+="$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }') "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf '%s points, %s runs; median wall times, and the median of the per-run ratios\n' \
    "$points" "$runs"
printf '%-72s %9s %9s %8s\n' "" "tool ms" "cs2cs ms" "ratio"
for i in "${!ours[@]}"; do
    printf '%-72s %9d %9d %7.2f x\n' "${names[$i]}" "$(median "${our_ms[$i]}")" \
        "$(median "${their_ms[$i]}")" "$(median "${ratios[$i]}")"
done
