#!/usr/bin/env bash
# What talvo prints on standard output (--help, --version, and with no display the screen driver's
# two lines) going nowhere: a pipe whose reader has gone, a standard output that was closed, a
# full disk. Each time talvo says so in one line on standard error and exits 1; SIGPIPE never ends
# it (a shell would see 141). The pipe's reader is gone for sure before talvo starts: python3 makes
# the pipe and closes its reading end first. With no display, no folder is made either.
set -euo pipefail
talvo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

python3 - "$talvo" "$work" <<'EOF'
import os, subprocess, sys

talvo, work = sys.argv[1], sys.argv[2]
env = {k: v for k, v in os.environ.items()
       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME")}
env["HOME"] = os.path.join(work, "home")
fails = 0

def run(args, stdout, close_stdout=False):
    if close_stdout:  # the shell's >&-: no standard output at all
        cmd = ["bash", "-c", 'exec "$0" "$@" >&-', talvo] + args
    else:
        cmd = [talvo] + args
    return subprocess.run(cmd, stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=work)

for what, args in (("--help", ["--help"]), ("--version", ["--version"]),
                   ("no display", [])):
    for where, reason in (("a closed pipe", "Broken pipe"),
                          ("a closed standard output", "Bad file descriptor"),
                          ("a full disk", "No space left on device")):
        if where == "a closed pipe":
            r, w = os.pipe()
            os.close(r)
            p = run(args, w)
            os.close(w)
        elif where == "a full disk":
            with open("/dev/full", "w") as full:
                p = run(args, full)
        else:
            p = run(args, None, close_stdout=True)
        err = p.stderr.decode(errors="replace").splitlines()
        # (With no display, the system's Wayland library may say a line of its own first.)
        ours = [line for line in err if line.startswith("talvo:")]
        want = "talvo: cannot write to standard output: " + reason
        if p.returncode == 1 and ours == [want]:
            print(f"ok   {what} to {where}: exit 1, '{want}'")
        else:
            print(f"FAIL {what} to {where}: exit {p.returncode}, standard error {err}")
            fails += 1

made = os.listdir(os.path.join(work, "home"))
if made:
    print(f"FAIL made under HOME: {made}")
    fails += 1
sys.exit(1 if fails else 0)
EOF
