#!/usr/bin/env bash
# A million points through `quillmap-tool convert` from standard input, beside PROJ's cs2cs
# converting the same points to spherical Mercator, in one run. Each command runs RUNS times
# (default 3) in turn; the median wall time of each is reported, and its ratio to cs2cs.
# Usage: bash bench/convert_vs_cs2cs.sh [path-to-quillmap-tool]   (RUNS=5 for more runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/default/bin/quillmap-tool}
runs=${RUNS:-3}
points=1000000
for need in "$tool" cs2cs awk; do
    command -v "$need" >/dev/null || { echo "not found: $need (make build; tools/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/Mercator.ini" "$work/"

# The same places for every command: random pixels of USA.bmp for the forward conversion, and
# random latitudes and longitudes over the lower 48 states for the others.
awk -v n=$points 'BEGIN { srand(12); for (i = 0; i < n; i++) printf "%d %d\n", int(rand() * 638), int(rand() * 373) }' >"$work/pixels"
awk -v n=$points 'BEGIN { srand(34); for (i = 0; i < n; i++) printf "%.10f %.10f\n", 24 + rand() * 26, -125 + rand() * 59 }' >"$work/latlon"
awk '{ print $2, $1 }' "$work/latlon" >"$work/lonlat"

names=("quillmap-tool convert (pixel -> lat lon)"
       "quillmap-tool convert --inverse (lat lon -> pixel)"
       "quillmap-tool convert --dms (pixel -> angle texts)"
       "cs2cs EPSG:4326 EPSG:3857 (lat lon -> metres)"
       "cs2cs +proj=longlat +to +proj=merc sphere (lon lat -> metres)")
commands=("$tool convert --settings $work/Mercator.ini USA.bmp <$work/pixels"
          "$tool convert --inverse --settings $work/Mercator.ini USA.bmp <$work/latlon"
          "$tool convert --dms --settings $work/Mercator.ini USA.bmp <$work/pixels"
          "cs2cs EPSG:4326 EPSG:3857 <$work/latlon"
          "cs2cs +proj=longlat +datum=WGS84 +to +proj=merc +a=6378137 +b=6378137 <$work/lonlat")

declare -A times
for ((r = 0; r < runs; r++)); do
    for i in "${!commands[@]}"; do
        start=$(date +%s%N)
        bash -c "${commands[$i]}" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        end=$(date +%s%N)
        [[ $(wc -l <"$work/out") -eq $points ]] || { echo "wrong output: ${names[$i]}" >&2; exit 1; }
        times[$i]+="$(((end - start) / 1000000)) "
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
reference=$(median "${times[3]}")
printf '%s points, %s runs each, median wall time, ratio to cs2cs EPSG:4326 EPSG:3857\n' \
    "$points" "$runs"
for i in "${!commands[@]}"; do
    ms=$(median "${times[$i]}")
    printf '%-62s %6d ms  %5.2f x\n' "${names[$i]}" "$ms" "$(awk -v a="$ms" -v b="$reference" 'BEGIN { print a / b }')"
done
