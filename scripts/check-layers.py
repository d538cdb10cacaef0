#!/usr/bin/env python3
"""Checks that every #include "..." in src/ and tools/ runs down the layers, never up or across.

The layers of the code, bottom first. A layer may include its own headers and those of the layers
it uses, and of everything they use in turn; nothing else. A layer uses only layers listed before
it, so the arrows all run one way. A file belongs to the layer with the longest path that starts
its own path.

Run from anywhere: scripts/check-layers.py [repository root]. Prints each include that breaks the
order as file:line and exits 1; exits 0 when there is none.
"""

import os
import re
import sys

# name, paths (folders end in "/"), the layers it uses directly
LAYERS = [
    # Numbers, texts and lists as the game's variables hold them; the panel choice.
    ("values", ["src/values/"], []),
    # The interface to the machine and the roles beside it, the key codes, the quit signal; what the
    # backends share (the input queue, the typed characters as keys, the pointer's arrow).
    ("backend", ["src/platform/backend.h", "src/platform/keys.h", "src/platform/quit_signal.",
                 "src/platform/typed_keys.", "src/platform/local_ticks.",
                 "src/platform/pointer_arrow.h", "src/platform/screen_observer.h",
                 "src/platform/file_storage.h", "src/platform/input_queue.",
                 "src/platform/speech_output.h"], []),
    ("assets", ["src/platform/assets/"], []),
    ("records", ["src/platform/records/"], []),
    ("screen", ["src/platform/screen/"], ["backend", "assets"]),
    ("runtime", ["src/platform/runtime/"], ["screen", "records", "values"]),
    # The words of each screen for spoken play: the texts the screen tells of, in reading order.
    ("speech", ["src/platform/speech/"], ["screen"]),
    # The backends implement backend.h and know nothing above it; only programs pick one.
    ("headless", ["src/platform/headless/"], ["backend"]),
    ("sdl", ["src/platform/sdl/"], ["backend"]),
    ("web", ["src/platform/web/"], ["backend"]),
    # The desktop's speech service, behind speech_output.h: beside the backends, knowing nothing above.
    ("speechd", ["src/platform/speechd/"], ["backend"]),
    # The game's small procedures: they draw on the screen and wait on the runtime, and never see
    # the game state.
    ("procs", ["src/procs/"], ["runtime"]),
    # The game state and the Game context (state, runtime, screen, the procedures' memory).
    ("state", ["src/state/"], ["procs"]),
    # The screens, bottom to top: what several screens share and the welcome and opening screens,
    # then the options screen, then the game (whose betting menu opens the options).
    ("flow", ["src/flow/"], ["state"]),
    ("options", ["src/options/"], ["flow"]),
    ("game", ["src/game/"], ["options"]),
    ("startup", ["src/startup/"], ["game"]),
    # The desktop program's own part: its command line, where it keeps the data files.
    ("program", ["src/program/"], []),
    # Programs: each one on its own.
    ("talvo", ["src/main.cpp"], ["startup", "sdl", "program"]),
    ("talvo-web", ["src/web_main.cpp"], ["startup", "web"]),
    ("talvo-sdl-demo", ["tools/talvo-sdl-demo/"], ["sdl", "assets"]),
    ("talvo-headless", ["tools/talvo-headless/"], ["startup", "headless"]),
    ("talvo-data", ["tools/talvo-data/"], ["records"]),
    ("assetc", ["tools/assetc/"], ["assets"]),
]

SOURCE_DIRS = ["src", "tools"]
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def allowed_layers():
    """Each layer's own name and every layer it reaches through its uses."""
    reach = {}
    for name, _, uses in LAYERS:
        for used in uses:
            if used not in reach:
                sys.exit(f"check-layers: {name} uses {used}, which is not a layer below it")
        reach[name] = {name}.union(*(reach[u] for u in uses))
    return reach


def layer_of(path):
    best, best_len = None, -1
    for name, prefixes, _ in LAYERS:
        for prefix in prefixes:
            if path.startswith(prefix) and len(prefix) > best_len:
                best, best_len = name, len(prefix)
    return best


def resolve(root, including, header):
    """The included file as a path from the root: beside the including file first, then in src/."""
    for base in (os.path.dirname(including), "src"):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    reach = allowed_layers()
    problems = []
    files = includes = 0
    for top in SOURCE_DIRS:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                files += 1
                own = layer_of(path)
                if own is None:
                    problems.append(f"{path}: belongs to no layer (add its folder to LAYERS)")
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        includes += 1
                        target = resolve(root, path, m.group(1))
                        if target is None:
                            problems.append(f'{path}:{number}: #include "{m.group(1)}" is no file '
                                            "of the project")
                            continue
                        theirs = layer_of(target)
                        if theirs not in reach[own]:
                            problems.append(f'{path}:{number}: #include "{m.group(1)}": {own} may '
                                            f"not include {theirs}")
    order = " < ".join(name for name, _, _ in LAYERS)
    if problems:
        print("\n".join(problems))
        print(f"check-layers: {len(problems)} include(s) against the layers ({order})")
        return 1
    print(f"check-layers: {files} files, {includes} includes, all down the layers ({order})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
