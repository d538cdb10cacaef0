#!/usr/bin/env bash
# The Debian package as a player gets it (run by ./test.sh after scripts/package.sh):
#   package_test.sh DEB TALVO_DATA
# DEB is talvo_<version>_amd64.deb, TALVO_DATA the talvo-data tool (to read the saved TALVO.DAT).
# Checks what it holds (exactly the expected files, owned by root, with their modes) and its control
# fields (the dependencies found from the libraries the program is linked with); then, unpacked into a
# scratch root with dpkg -x, that the desktop entry, the AppStream metainfo, the manual page, the
# icons and the copyright file are valid and agree with each other; last, that the program starts
# from the scratch root in a window under Xvfb, and after a Quit the save is in the player's data
# folder ($HOME/.local/share/talvo), made 0700 from the shipped files, which stay as they were.
# A talvo that does not read its command line yet (no --version) looks for its data beside itself:
# then only its start is checked (it says the files are missing) and the data folder is skipped,
# with a line that says so.
# With TALVO_PACKAGE_SHOT=FILE the screenshot of the installed program is kept there.
set -euo pipefail
deb=$(realpath "$1")
talvo_data=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
source "$source_dir/tests/e2e/x11_helpers.sh"
new_work_folder

fails=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
check() {  # check WHAT COMMAND...: ok when the command succeeds, else its output and FAIL
  local what=$1; shift
  local out
  if out=$("$@" 2>&1); then ok "$what"; else echo "$out"; fail "$what"; fi
}

# --- What the package holds --------------------------------------------------------------------
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "talvo_${version}_${arch}.deb" ] && ok "file name $(basename "$deb")" ||
  fail "file name $(basename "$deb") is not talvo_${version}_${arch}.deb"
for f in "Package talvo" "Section games" "Architecture amd64"; do
  set -- $f
  [ "$(dpkg-deb -f "$deb" "$1")" = "$2" ] && ok "$1: $2" || fail "$1: $(dpkg-deb -f "$deb" "$1"), expected $2"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "     Depends: $depends"
# dpkg-shlibdeps names the package of each library the program is linked with, with a version.
for lib in libsdl2-2.0-0 libc6 libstdc++6; do
  [[ ", $depends" == *", $lib (>= "[0-9]* ]] && ok "Depends names $lib with its version" ||
    fail "Depends does not name $lib (>= ...)"
done
# Xlib and its extensions library (the window's size, title and shared memory under X), whose
# packages give no version for it.
for lib in libx11-6 libxext6; do
  [[ ", $depends," == *", $lib,"* || ", $depends" == *", $lib ("* ]] && ok "Depends names $lib" ||
    fail "Depends does not name $lib"
done
[[ "$depends" != *-dev* ]] && ok "Depends names no -dev package" || fail "Depends names a -dev package"

# Every file of the package, with its owner and mode: the program, its data, the desktop files,
# nothing else (no tool, no test, nothing from a build folder).
expected_files="-rwxr-xr-x root/root ./usr/games/talvo
-rw-r--r-- root/root ./usr/share/applications/talvo.desktop
-rw-r--r-- root/root ./usr/share/doc/talvo/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/talvo/copyright
-rw-r--r-- root/root ./usr/share/games/talvo/TALVO.DAT
-rw-r--r-- root/root ./usr/share/games/talvo/TALVO.SNG"
for size in 16 32 48 64 128 256; do
  expected_files+="
-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/talvo.png"
done
expected_files+="
-rw-r--r-- root/root ./usr/share/man/man6/talvo.6.gz
-rw-r--r-- root/root ./usr/share/metainfo/io.github.talvo.Talvo.metainfo.xml"
listing=$(dpkg-deb -c "$deb")
files=$(echo "$listing" | grep -v '^d' | awk '{print $1, $2, $6}' | LC_ALL=C sort)
if [ "$files" = "$(echo "$expected_files" | LC_ALL=C sort)" ]; then
  ok "dpkg-deb -c lists the $(echo "$files" | wc -l) expected files, root's, with their modes"
else
  fail "dpkg-deb -c: the files differ from the expected ones (< expected, > in the package):"
  diff <(echo "$expected_files" | LC_ALL=C sort) <(echo "$files") || true
fi
bad_dirs=$(echo "$listing" | grep '^d' | awk '$1 != "drwxr-xr-x" || $2 != "root/root"' || true)
[ -z "$bad_dirs" ] && ok "every folder is root's, 0755" || fail "folders: $bad_dirs"

# --- Unpacked into a scratch root ---------------------------------------------------------------
root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop=$share/applications/talvo.desktop
metainfo=$share/metainfo/io.github.talvo.Talvo.metainfo.xml

# desktop-file-validate exits 0 after warnings and hints: any word from it counts.
validated=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$validated" ] &&
  ok "desktop-file-validate talvo.desktop: not a word" || { echo "$validated"; fail "desktop-file-validate"; }
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = /usr/games/talvo ] && [ -x "$root$(entry Exec)" ] &&
  ok "the entry starts /usr/games/talvo, which the package holds" || fail "Exec=$(entry Exec)"
[ "$(entry Icon)" = talvo ] && [[ "$(entry Categories)" == *CardGame* ]] &&
  ok "the entry's icon is talvo, its categories $(entry Categories)" ||
  fail "Icon=$(entry Icon) Categories=$(entry Categories)"

check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
grep -q "<launchable type=\"desktop-id\">talvo.desktop</launchable>" "$metainfo" &&
  ok "the metainfo launches talvo.desktop" || fail "the metainfo's launchable is not talvo.desktop"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" &&
  ok "the metainfo's release is the package's version $version" ||
  fail "no release $version in the metainfo"
grep -q '<image type="source"[^>]*>https://[^<]*\.png</image>' "$metainfo" &&
  ok "the metainfo has a screenshot" || fail "the metainfo has no https screenshot"

manual=$share/man/man6/talvo.6.gz
if page=$(MANWIDTH=80 man -l --warnings=all "$manual" 2>"$work/man.err") && [ ! -s "$work/man.err" ]; then
  ok "man -l renders talvo.6.gz without a warning"
else
  cat "$work/man.err"; fail "man -l talvo.6.gz"
fi
for part in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "SEE ALSO" \
            --help --version --data-dir --fullscreen --window XDG_DATA_HOME .local/share/talvo \
            /usr/share/games/talvo; do
  grep -q -- "$part" <<<"$page" || fail "the manual page does not mention $part"
done
ok "the manual page has its sections, the options and the data folder"

for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/talvo.png
  # Its size, an alpha channel, the corners clear and the middle drawn.
  got=$(identify -format '%wx%h %[channels] %[fx:p{0,0}.a] %[fx:p{w-1,h-1}.a] %[fx:p{w/2,h/2}.a]' "$icon")
  [ "$got" = "${size}x${size} srgba 0 0 1" ] && ok "icon ${size}x${size}: transparent corners, opaque middle" ||
    fail "icon ${size}x${size}: $got"
done

check "the copyright file names every font's licence" \
  python3 "$here/check_copyright.py" "$share/doc/talvo/copyright" "$source_dir"

# --- The program started from the scratch root ----------------------------------------------------
talvo=$root/usr/games/talvo
cp -a "$root/usr/share/games/talvo" "$work/shipped"
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_DATA_HOME
data=$HOME/.local/share/talvo
# A program that knows --version reads its command line, and keeps its data in the data folder; one
# that does not yet looks for them beside itself (and ignores --version, so with no display it only
# says it has none).
version_text=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$talvo" --version 2>/dev/null || true)

reads_command_line=yes
if [[ "$version_text" != *2.0* || "$version_text" == *"SCREEN DRIVER"* ]]; then reads_command_line=""; fi

start_xvfb
(cd "$HOME" && exec "$talvo" >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window || fail "no window of the installed program"
sleep 1.5
shot=${TALVO_PACKAGE_SHOT:-$work/installed.png}
import -window root "$shot"
if [ -z "$reads_command_line" ]; then
  echo "SKIP the data folder: this talvo does not read its command line yet (--version printed" \
       "\"$(echo "$version_text" | tr '\r\n' '  ')\"): it looks for its data beside itself, finds none" \
       "and says so"
  check_pixel "$shot" 276 76 '#AAAA55' "the installed program's window: the missing file's heading band"
  # It ends by itself after the missing file's windows (about 11 s).
  for _ in $(seq 1 400); do kill -0 "$talvo_pid" 2>/dev/null || break; sleep 0.1; done
  wait_for_quit "the installed program, 40 s after the missing file's window"
  [ "$code" -eq 0 ] || sed 's/^/talvo: /' "$work/talvo.out"
else
  echo "     talvo --version: $(echo "$version_text" | head -n 1)"
  check_pixel "$shot" 150 310 '#FFFFFF' "the installed program's welcome screen: its board"
  [ -d "$data" ] && [ "$(stat -c %a "$data")" = 700 ] && ok "the data folder $data was made, 0700" ||
    fail "the data folder $data: $(stat -c %a "$data" 2>&1)"
  cmp -s "$data/TALVO.SNG" "$work/shipped/TALVO.SNG" && ok "TALVO.SNG copied from the shipped one" ||
    fail "TALVO.SNG in the data folder is not the shipped one"
  shipped_help=$("$talvo_data" dump "$work/shipped/TALVO.DAT" | head -n 1 | cut -f 6)
  to_betting_menu  # "Help Off" on the welcome screen, then to the menu
  click 305 182    # "Quit"
  wait_for_quit "the installed program"
  [ "$code" -eq 0 ] || sed 's/^/talvo: /' "$work/talvo.out"
  saved=$("$talvo_data" dump "$data/TALVO.DAT" | head -n 1)
  echo "     record 1 saved: $saved"
  [ "$(echo "$saved" | cut -f 6)" != "$shipped_help" ] &&
    ok "after Quit, $data/TALVO.DAT holds the save (help switched off)" ||
    fail "the save in $data/TALVO.DAT still has help as shipped"
fi
diff -r "$work/shipped" "$root/usr/share/games/talvo" >/dev/null &&
  ok "the shipped files are as the package has them" || fail "the shipped files were changed"
[ "$(ls -A "$root/usr/games")" = talvo ] && ok "nothing was written beside the program" ||
  fail "beside the program: $(ls -A "$root/usr/games" | tr '\n' ' ')"

[ "$fails" -eq 0 ]
