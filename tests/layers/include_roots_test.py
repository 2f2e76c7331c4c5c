#!/usr/bin/env python3
"""The compiler keeps the layers too: each module sees only the headers of the
modules it links. Takes a module's source file with the exact command the
build compiles it with (compile_commands.json), adds an include against the
layers, and expects the compiler to refuse it for want of the header; the
same file without the plant must compile, so a refusal is not some other
breakage.

Usage: include_roots_test.py BUILD_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# module source | an include the module may not use
PLANTS = [
    ("src/adapters/terminal/key_decoder.cpp", "game/run_game.h"),
    ("src/model/console/text_console.cpp", "sound/music_player.h"),
    ("src/adapters/vga/raster.cpp", "window/window_sink.h"),
    ("src/model/bank/question_picker.cpp", "flow/game_context.h"),
    ("src/model/sound/mml_parser.cpp", "bank/question_bank.h"),
    ("src/model/quiz/judging.cpp", "game/run_game.h"),
    ("src/model/game/run_game.cpp", "pc/emulated_pc.h"),
    ("src/adapters/keymap/pc_keyboard.cpp", "terminal/key_decoder.h"),
    ("src/frontends/web/web_session.cpp", "window/window_app.h"),
    ("src/frontends/launch/front_door.cpp", "console/screen.h"),
]


def syntax_command(entry, source):
    """The build's command for entry, checking source's syntax only."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD") or arg == entry["file"]:
            continue
        out.append(arg)
    return out + ["-fsyntax-only", source], entry["directory"]


def compiles(entry, text, folder):
    path = os.path.join(folder, "planted.cpp")
    with open(path, "w") as f:
        f.write(text)
    command, directory = syntax_command(entry, path)
    run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return run.returncode == 0, run.stderr


def main():
    build = sys.argv[1]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = {os.path.realpath(e["file"]): e for e in json.load(f)}
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for source, include in PLANTS:
            path = os.path.join(root, source)
            entry = entries.get(os.path.realpath(path))
            if entry is None:
                print(f"FAIL: {source} is not compiled by this build: choose another file")
                failures += 1
                continue
            ok, errors = compiles(entry, f'#include "{path}"\n', folder)
            if not ok:
                print(f"FAIL: {source} does not compile by itself:\n{errors}")
                failures += 1
                continue
            ok, errors = compiles(entry, f'#include "{path}"\n#include "{include}"\n', folder)
            if ok:
                print(f'FAIL: {source} compiles with #include "{include}"')
                failures += 1
            elif include not in errors:
                print(f'FAIL: {source} with #include "{include}" failed for another reason:\n{errors}')
                failures += 1
            else:
                print(f'ok: {source} cannot include "{include}"')
    if failures:
        print(f"{failures} failure(s)")
        return 1
    print("every planted include fails to compile")
    return 0


if __name__ == "__main__":
    sys.exit(main())
