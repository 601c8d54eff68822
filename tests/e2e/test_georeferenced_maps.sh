#!/usr/bin/env bash
# Georeferenced maps as GIS tools hand them on: each calibrated bundled map exported with its world file by
# quillmap-tool, converted by GDAL into a GeoTIFF (the georeference in its tags) and into a PNG
# with its world file renamed NAME.pgw. Each opens in the window calibrated, without a section of
# its own, and quillmap-tool convert on it gives what it gives on the bundled map, to 1e-7
# degrees. A GeoTIFF in UTM zone 33N is named in a message and opens uncalibrated.
# Usage: bash test_georeferenced_maps.sh <path-to-quillmap>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"
TOOL=${QUILLMAP_TOOL:?the quillmap-tool program}
DATA=${QUILLMAP_BUNDLED_DATA:?the bundled maps folder}
command -v gdal_translate >/dev/null || fail "gdal_translate is not installed"

make_program_folder "$1"
export XDG_CONFIG_HOME="$PROGRAM_ROOT/config"
cp "$DATA"/*.bmp "$DATA/Mercator.ini" "$PROGRAM_DIR/"
EXPORTS="$PROGRAM_ROOT/exports"
GEO="$PROGRAM_DIR/geo"
mkdir -p "$EXPORTS" "$GEO"
# The bundled maps that the shipped settings file calibrates.
MAPS=()
for bitmap in "$PROGRAM_DIR"/*.bmp; do
    map=$(basename "$bitmap" .bmp)
    if ini_section "$map.bmp" | grep -q "^X2="; then
        MAPS+=("$map")
    fi
done
(( ${#MAPS[@]} >= 2 )) || fail "the shipped settings file calibrates ${#MAPS[@]} maps"

for map in "${MAPS[@]}"; do
    "$TOOL" export --settings "$PROGRAM_DIR/Mercator.ini" --world-file "$PROGRAM_DIR/$map.bmp" \
        -o "$EXPORTS" >/dev/null || fail "export of $map.bmp"
    [[ -f "$EXPORTS/$map.bpw" ]] || fail "no world file for $map.bmp"
    gdal_translate -q -of GTiff "$EXPORTS/$map.bmp" "$GEO/$map.tif" || fail "GeoTIFF of $map"
    gdal_translate -q -of PNG -co WORLDFILE=YES "$EXPORTS/$map.bmp" "$GEO/$map.png" ||
        fail "PNG of $map"
    mv "$GEO/$map.wld" "$GEO/$map.pgw"
    # The tags alone carry the GeoTIFF's georeference: no world file or side-car beside it.
    rm -f "$GEO/$map.tif.aux.xml" "$GEO/$map.tfw"
done
gdal_translate -q -of GTiff -a_srs EPSG:32633 -a_ullr 400000 5600000 463800 5540000 \
    "$EXPORTS/USA.bmp" "$GEO/utm.tif" || fail "the UTM GeoTIFF"
rm -f "$GEO/utm.tif.aux.xml"

section_saved() { ini_section "$1" | grep -qx "Sname2=South-east corner"; }
# Opens geo/$1 from the command line and waits until its calibration is saved.
open_calibrated() {
    start_program "geo/$1"
    wait_until "$1 calibrated and saved" section_saved "$1"
    stop_program
}

# A spread of program pixels of map $1 (a path from the program folder), corners included.
pixels() {
    local width height
    read -r width height < <(identify -format '%w %h\n' "$1" 2>/dev/null)
    for x in 0 1 57 300 $((width - 2)) $((width - 1)); do
        for y in 0 1 123 $((height - 2)) $((height - 1)); do
            echo "$x $y"
        done
    done
}
# Their forward conversions with the settings file, one "lat lon" a line.
convert_pixels() {
    "$TOOL" convert --settings "$PROGRAM_DIR/Mercator.ini" "$1" < <(pixels "$1")
}

for map in "${MAPS[@]}"; do
    for format in tif png; do
        open_calibrated "$map.$format"
        # The same pixel grid: GDAL keeps the raster's size.
        [[ "$(identify -format '%w %h' "$GEO/$map.$format" 2>/dev/null)" == \
            "$(identify -format '%w %h' "$PROGRAM_DIR/$map.bmp")" ]] || fail "$map.$format's size"
        paste <(cd "$PROGRAM_DIR" && convert_pixels "$map.bmp") \
            <(cd "$PROGRAM_DIR" && convert_pixels "geo/$map.$format") |
            awk -v what="$map.$format" '
                function abs(v) { return v < 0 ? -v : v }
                NF != 4 { print what ": line " NR " reads \"" $0 "\""; bad = 1; next }
                abs($1 - $3) > 1e-7 || abs($2 - $4) > 1e-7 {
                    print what ": line " NR ": " $0; bad = 1
                }
                END { exit bad || NR != 30 }
            ' || fail "$map.$format does not agree with $map.bmp"
    done
done

# Another system: a message box, and the map opens without a calibration of its own.
message_box() { xdotool search --onlyvisible --name '^Quillmap$' 2>/dev/null | grep -vx "$WINDOW" | head -n 1; }
have_box() { [[ -n "$(message_box)" ]]; }
start_program geo/utm.tif
wait_until "the message naming UTM zone 33N" have_box
screenshot utm-geotiff-named
[[ -z "$(ini_section utm.tif)" ]] || fail "utm.tif got a section"
stop_program
echo "PASS: GeoTIFF tags and PNG world files from GDAL open calibrated; a UTM GeoTIFF does not"
