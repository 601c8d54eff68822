#!/usr/bin/env bash
# Side by side, in one run: an import of a million CSV rows (and of the same places as GeoJSON)
# into a map and the export of them against ogr2ogr copying the same file, and `route` over 10^5
# pairs from standard input against GeodSolve + RhumbSolve on the same pairs. Prints each
# command's wall time and peak resident memory (GNU time), and the ratios the tool is held to.
# Usage: bash bench/import_route_vs_gdal.sh [path-to-quillmap-tool]   (ROWS=, PAIRS= to change)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/default/bin/quillmap-tool}
rows=${ROWS:-1000000}
pairs=${PAIRS:-100000}
for need in "$tool" ogr2ogr GeodSolve RhumbSolve awk /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "not found: $need (tools/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/Mercator.ini" "$root/data/USA.bmp" "$work/"

awk -v n="$rows" 'BEGIN { srand(56); print "name,latitude,longitude";
    for (i = 0; i < n; i++) printf "Place %d,%.6f,%.6f\n", i, 24 + rand() * 26, -125 + rand() * 59 }' >"$work/places.csv"
awk -v n="$pairs" 'BEGIN { srand(78); for (i = 0; i < n; i++)
    printf "%.6f;%.6f;%.6f;%.6f\n", rand() * 160 - 80, rand() * 360 - 180, rand() * 160 - 80, rand() * 360 - 180 }' >"$work/pairs"
tr ';' ' ' <"$work/pairs" >"$work/solver-pairs"
# The same places as a FeatureCollection, a feature a line (as ogr2ogr writes one).
awk -F, 'NR == 1 { print "{\"type\":\"FeatureCollection\",\"features\":["; next }
    { printf "%s{\"type\":\"Feature\",\"properties\":{\"name\":\"%s\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[%s,%s]}}\n",
        (NR > 2 ? "," : ""), $1, $3, $2 }
    END { print "]}" }' "$work/places.csv" >"$work/places.geojson"
mkdir "$work/gj-map"
cp "$root/data/Mercator.ini" "$root/data/USA.bmp" "$work/gj-map/"

# Runs a command, records "seconds kilobytes" in $work/NAME.
measure() {
    local name=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/$name" bash -c "$*" >/dev/null 2>"$work/$name.err" ||
        { cat "$work/$name.err" >&2; exit 1; }
}
measure import "$tool import --settings $work/Mercator.ini USA.bmp $work/places.csv"
settings_kb=$(( $(stat -c %s "$work/Mercator.ini") / 1024 ))
measure geojson "$tool import --settings $work/gj-map/Mercator.ini USA.bmp $work/places.geojson"
geojson_settings_kb=$(( $(stat -c %s "$work/gj-map/Mercator.ini") / 1024 ))
measure export "$tool export --csv --settings $work/Mercator.ini USA.bmp -o $work/out.csv"
measure ogr "ogr2ogr -f CSV $work/copy.csv $work/places.csv"
measure route "$tool route <$work/pairs"
measure geod "GeodSolve -i <$work/solver-pairs"
measure rhumb "RhumbSolve -i <$work/solver-pairs"

read -r ti mi <"$work/import"
read -r tj mj <"$work/geojson"
read -r te me <"$work/export"
read -r to mo <"$work/ogr"
read -r tr mr <"$work/route"
read -r tg mg <"$work/geod"
read -r th mh <"$work/rhumb"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-46s %8s %10s\n' "command" "seconds" "peak MB"
for row in "quillmap-tool import ($rows CSV rows):$ti:$mi" \
    "quillmap-tool import ($rows GeoJSON features):$tj:$mj" "quillmap-tool export --csv:$te:$me" \
    "ogr2ogr -f CSV (copy of the same file):$to:$mo" "quillmap-tool route ($pairs pairs, stdin):$tr:$mr" \
    "GeodSolve -i:$tg:$mg" "RhumbSolve -i:$th:$mh"; do
    IFS=: read -r label t m <<<"$row"
    printf '%-46s %8s %10d\n' "$label" "$t" "$((m / 1024))"
done
budget_kb=$((2 * settings_kb + 50 * 1024))
echo "settings file after the import: $((settings_kb / 1024)) MB; memory budget 2 x that + 50 MB = $((budget_kb / 1024)) MB"
echo "import time / ogr2ogr time:            $(ratio "$ti" "$to") (at most 2)"
echo "import peak / budget:                  $(ratio "$mi" "$budget_kb") (at most 1)"
echo "GeoJSON import peak / its budget:      $(ratio "$mj" "$((2 * geojson_settings_kb + 50 * 1024))") (at most 1)"
echo "export peak / budget:                  $(ratio "$me" "$budget_kb") (at most 1)"
echo "import peak / ogr2ogr peak:            $(ratio "$mi" "$mo")"
echo "route time / (GeodSolve + RhumbSolve): $(ratio "$tr" "$(awk -v a="$tg" -v b="$th" 'BEGIN { print a + b }')") (at most 3)"
echo "route peak / max(GeodSolve, RhumbSolve): $(ratio "$mr" "$((mg > mh ? mg : mh))")"
