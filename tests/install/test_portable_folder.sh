#!/usr/bin/env bash
# A program whose own folder holds the bundled data, as the build folder does, keeps its
# settings beside itself: a click is saved in that folder's Mercator.ini and nothing goes into
# the user's data folder. The folder has installed-looking data next door too (../share/
# quillmap/), which the program must not take for an installed tree.
# Usage: bash test_portable_folder.sh <build dir> <source dir>
set -euo pipefail
here=$(dirname "$0")
source "$here/../e2e/lib.sh"
source "$here/lib.sh"
e2e_under_xvfb "$@"

BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
PROGRAM_DIR=$(mktemp -d /tmp/quillmap-portable.XXXXXX)
trap install_cleanup EXIT
FOLDER=$PROGRAM_DIR/bin
mkdir -p "$FOLDER" "$PROGRAM_DIR/share/quillmap"
cp "$BUILD/bin/quillmap" "$SOURCE"/data/*.bmp "$SOURCE/data/Mercator.ini" "$FOLDER/"
cp "$SOURCE/data/Mercator.ini" "$PROGRAM_DIR/share/quillmap/"
next_door=$(tree_state "$PROGRAM_DIR/share")
home=$(new_home "")

start_quillmap "$FOLDER/quillmap" "$home" "$FOLDER"
show_usa_map "$FOLDER/USA.bmp"
click_and_wait "$FOLDER/Mercator.ini"
stop_program
check_settings "$FOLDER/Mercator.ini" "$SOURCE/data/Mercator.ini"
[[ ! -e "$home/.local/share/quillmap" ]] || fail "a portable program wrote in the user's data folder"
[[ "$(tree_state "$PROGRAM_DIR/share")" == "$next_door" ]] || fail "the data next door changed"
echo "PASS: the settings stay beside the program"
