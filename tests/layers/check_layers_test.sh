#!/usr/bin/env bash
# scripts/check-layers on a copy of src/: it passes on the tree as it
# is, and fails, naming the file, for each include planted against the layers
# (one per copy, so each one is caught by itself).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

fresh_copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -R "$root/src" "$work/tree/"
}

fresh_copy
if "$check" "$work/tree" >"$work/out" 2>&1; then
    echo "ok: the tree as it is passes"
else
    fail "the tree as it is fails:"
    cat "$work/out"
fi

# file to plant in | the include | what the complaint must name besides the file
plants=(
    'src/adapters/terminal/key_decoder.cpp|#include "game/run_game.h"|game/'
    'src/model/console/text_console.cpp|#include <zlib.h>|<zlib.h>'
    'src/adapters/vga/raster.cpp|#include "window/window_sink.h"|window/'
    'src/model/sound/mml_parser.h|#include <SDL.h>|<SDL.h>'
    'src/model/state/game_state.h|#include "bank/question_bank.h"|bank/'
    'src/adapters/keymap/pc_keyboard.cpp|#include <termios.h>|<termios.h>'
    'src/frontends/launch/front_door.cpp|#include "terminal/key_decoder.h"|terminal/'
    'src/frontends/web/web_session.cpp|#include "window/window_app.h"|window/'
    'src/frontends/terminal/main.cpp|#include "window/window_app.h"|window/'
    'src/model/game/title.cpp|#include "support/console.h"|support/'
    'src/frontends/web/web_main.cpp|#include "support/reference_format.h"|support/'
    'src/model/bank/question_picker.cpp|#include "flow/game_context.h"|flow/'
    'src/adapters/vga/glyph_font.cpp|#include <zlib.h>|<zlib.h>'
    # A path that climbs out of an allowed folder into another one.
    'src/model/console/text_console.cpp|#include "console/../game/texts.h"|climbs with ..'
    'src/adapters/keymap/pc_keyboard.h|#include <console/../terminal/key_decoder.h>|climbs with ..'
    # Production code includes nothing of the test kit, by any path.
    'src/adapters/vga/raster.cpp|#include "drivers/driver_io.h"|test kit'
    'src/frontends/launch/front_door.cpp|#include "../../../tests/support/console.h"|test kit'
    'src/frontends/window/window_app.h|#include <support/window.h>|test kit'
)
for plant in "${plants[@]}"; do
    IFS='|' read -r file include named <<<"$plant"
    fresh_copy
    [ -e "$work/tree/$file" ] || { fail "$file is gone: choose another file to plant in"; continue; }
    printf '%s\n' "$include" >>"$work/tree/$file"
    if "$check" "$work/tree" >"$work/out" 2>&1; then
        fail "$include in $file passed"
    elif ! grep -F "$file:" "$work/out" | grep -qF "$named"; then
        fail "$include in $file failed without naming the file and $named:"
        cat "$work/out"
    else
        echo "ok: $include in $file is caught"
    fi
done

# An edge taken out of the table takes the includes it allowed with it.
fresh_copy
sed -i 's/^model\/pc: game$/model\/pc: quiz/' "$work/tree/src/layers.txt"
if "$check" "$work/tree" >"$work/out" 2>&1 ||
    ! grep -F "src/model/pc/emulated_pc.h:" "$work/out" | grep -qF "game/"; then
    fail "an include the table no longer allows passed"
else
    echo "ok: the table's edges are the ones held"
fi

# A folder with code that the script does not know is an error too.
fresh_copy
mkdir "$work/tree/src/model/newcomer"
printf '#include "console/screen.h"\n' >"$work/tree/src/model/newcomer/thing.h"
if "$check" "$work/tree" >"$work/out" 2>&1 || ! grep -qF "src/model/newcomer/" "$work/out"; then
    fail "a folder without edges passed"
else
    echo "ok: a folder without edges is caught"
fi

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every check passed"
