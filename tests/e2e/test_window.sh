#!/usr/bin/env bash
# The real program starts under X, its window is found by its title, and it opens on the
# Introduction page; a screenshot of each page is saved for a person to look at.
# Usage: bash test_window.sh <path-to-quillmap> <test data dir>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_under_xvfb "$@"

make_program_folder "$1"
make_test_map "$PROGRAM_DIR/USA.bmp"
start_program

geometry=$(xdotool getwindowgeometry "$WINDOW")
echo "$geometry"
read -r width height < <(window_size "$WINDOW")
[[ "$width" -gt 1000 && "$height" -gt 650 ]] || fail "window is only ${width}x${height}"

# The Introduction page is in front: its pale yellow help text is on the screen (start_program
# waits for it) and the map's marker is not.
[[ -z "$(find_colour "$MARKER_COLOUR")" ]] || fail "the map is shown before its page was chosen"
screenshot introduction

show_map_page
screenshot view-map
[[ -z "$(find_colour "$MEMO_COLOUR")" ]] || fail "the help text is still shown on the map page"
kill -0 "$APP_PID" 2>/dev/null || fail "the program exited"
echo "PASS: window found by its title, Introduction page first, both pages shown"
