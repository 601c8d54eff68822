#!/usr/bin/env bash
# Quitting right after a change: the program ends at once, without taking its window apart, but
# not before the change's rename is flushed to disk with its folder. Run under strace, which holds
# every fsync up for a second, a click on a calibrated map saves a line; Ctrl+Q then quits while
# the folder's flush is still held up, and the program must not end before that fsync is done.
# Usage: bash test_quit.sh <path-to-quillmap> <test data dir>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || { echo "FAIL: strace is not installed" >&2; exit 1; }
e2e_under_xvfb "$@"

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
printf '%s\r\n' "[USA.bmp]" "Sname1=Cape Alava, WA" "Latitude1=48.1666666666667" \
    "Longitude1=-124.733333333333" "X1=40" "Y1=60" "Sname2=Ballast Key, FL" \
    "Latitude2=24.5208333333333" "Longitude2=-81.9636111111111" "X2=600" "Y2=580" \
    >"$PROGRAM_DIR/Mercator.ini"

TRACE="$PROGRAM_DIR/trace.log"
(cd "$PROGRAM_DIR" &&
    exec strace -f -qq -y -o "$TRACE" -e trace=fsync,rename,renameat,renameat2,linkat \
        -e inject=fsync:delay_enter=1s ./quillmap >"$PROGRAM_DIR/quillmap.log" 2>&1) &
APP_PID=$!
wait_for_start
show_map_page
click_map 300 300
saved() { grep -q '^ListItem01=Clicked point' <(ini_section USA.bmp); }
wait_until "the clicked point in Mercator.ini" saved
xdotool key --clearmodifiers ctrl+q
ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
wait_until "the program to end after Ctrl+Q" ended
APP_PID=""

folder=$(cd "$PROGRAM_DIR" && pwd -P)
# A finished fsync of the folder after the last rename or link into the settings file: a line
# "fsync(N<folder>) = 0", or, when another thread's call came in between, the same call's
# "<unfinished ...>" line followed by its "<... fsync resumed> ... = 0" line.
last=$(grep -nE '(rename|renameat2?|linkat)\(.*Mercator\.ini' "$TRACE" | tail -n 1 | cut -d: -f1)
[[ -n "$last" ]] || { cat "$TRACE" >&2; fail "no rename into Mercator.ini was traced"; }
flushed=$(tail -n +"$last" "$TRACE" | awk -v folder="<$folder>" '
    index($0, "fsync(") && index($0, folder ")") && / = 0( \(DELAYED\))?$/ { done = 1 }
    index($0, "fsync(") && index($0, folder " <unfinished") { waiting[$1] = 1 }
    /<\.\.\. fsync resumed>/ && ($1 in waiting) && / = 0( \(DELAYED\))?$/ { done = 1 }
    END { print done ? "yes" : "no" }')
if [[ "$flushed" != yes ]]; then
    cat "$TRACE" >&2
    fail "the program ended before the folder was flushed after the last save"
fi
echo "PASS: Ctrl+Q right after a save ends the program once the save's folder is flushed"
