#!/usr/bin/env bash
# Ctrl+F5 in the real window under Xvfb, on the welcome screen with our pointer over it: two palette
# PNGs in the game's screenshots/ folder, 640 x 350 and 1280 x 960, named by the date and time; the
# small one is the screen exactly as talvo-headless shoots the same welcome screen (so without the
# pointer), the big one the same screen with every pixel doubled across and row r showing screen
# row r * 350 / 960; the title bar says where for about two seconds, then "Talvo" again. Then a
# Ctrl+F5 where screenshots/ is a regular file: the title says it failed, then "Talvo" again,
# nothing is written or changed, and the game goes on to the betting menu and ends at "Quit".
# TALVO_E2E_SHOTS=FOLDER keeps the pictures and the X screenshots of the titles there.
set -euo pipefail
talvo=$1
talvo_headless=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
dash=$'\xe2\x80\x94'  # the title's em dash, in UTF-8

# The test's own files go in $own, away from the game's folder.
own="$work/test"
mkdir -p "$own/headless" "$own/headless-shots"
# The welcome screen as talvo-headless shows it, from a copy of the same data files.
cp "$(dirname "$talvo")/TALVO.DAT" "$(dirname "$talvo")/TALVO.SNG" "$own/headless/"
printf 'shot welcome\n' >"$own/welcome.script"
"$talvo_headless" --shots "$own/headless-shots" "$own/headless" "$own/welcome.script" || true
[ -s "$own/headless-shots/welcome.png" ] || { echo "talvo-headless made no welcome.png"; exit 1; }

start_game
wid=$(xdotool search --name '^Talvo$' | head -n 1)
title() { xdotool getwindowname "$wid"; }
# wait_title PATTERN SECONDS: waits until the title matches the (bash) pattern; false if it never
# does in that time. Sets $seen to the title last read.
wait_title() {
  local until=$(( $(date +%s%N) + $2 * 1000000000 ))
  while :; do
    seen=$(title)
    # shellcheck disable=SC2053
    [[ $seen == $1 ]] && return 0
    [ "$(date +%s%N)" -lt "$until" ] || return 1
    sleep 0.05
  done
}
keep() { [ -z "${TALVO_E2E_SHOTS:-}" ] || cp "$1" "$TALVO_E2E_SHOTS/$2"; }

# Our pointer over the screen, where it hides nothing the game draws differently.
xdotool mousemove "$(at_x 60)" "$(at_y 300)"
wait_screen 10 63 309 '#FFFFFF' || true  # our arrow there
wait_still || true
[ "$(title)" = "Talvo" ] || fail "the title before any shot: $(title)"

# --- A shot ---
pressed=$(date +%s%N)
xdotool key ctrl+F5
if wait_title "Talvo $dash screenshot saved to $work/screenshots/talvo-*.png" 5; then
  echo "ok   the title says where: $seen"
  import -window root "$own/title-saved.png"
  keep "$own/title-saved.png" screenshot-title-saved.png
else
  fail "no title saying where the shot went; the title is: $seen"
fi
small=${seen#"Talvo $dash screenshot saved to "}
if wait_title "Talvo" 6; then
  took=$(( ($(date +%s%N) - pressed) / 1000000 ))
  if [ "$took" -ge 1500 ] && [ "$took" -le 4000 ]; then echo "ok   \"Talvo\" again after $took ms"
  else fail "the title went back to \"Talvo\" after $took ms, not about 2000"; fi
else
  fail "the title is still \"$seen\""
fi
# Both of X's names for the window went back (xprop prints UTF-8 as it is only in a UTF-8 locale).
names=$(LC_ALL=C.UTF-8 xprop -id "$wid" -notype _NET_WM_NAME WM_NAME)
[ "$(grep -c '= "Talvo"$' <<<"$names")" -eq 2 ] || fail "X's names for the window: $names"

shots=$(ls "$work/screenshots")
echo "screenshots/: $(tr '\n' ' ' <<<"$shots")"
stamp=$(sed -n 's/^\(talvo-[0-9]\{8\}-[0-9]\{6\}\)\.png$/\1/p' <<<"$shots")
if [ -n "$stamp" ] && [ "$shots" = "$(printf '%s\n%s' "$stamp-1280x960.png" "$stamp.png")" ]; then
  echo "ok   the pair $stamp.png and $stamp-1280x960.png, nothing else"
else
  fail "screenshots/ should hold talvo-YYYYMMDD-HHMMSS.png and its -1280x960.png alone"
fi
[ "$small" = "$work/screenshots/$stamp.png" ] || fail "the title names $small"
big="$work/screenshots/$stamp-1280x960.png"
small="$work/screenshots/$stamp.png"
keep "$small" screenshot-640x350.png
keep "$big" screenshot-1280x960.png

# png_header FILE: width, height, bit depth and colour type, from the IHDR chunk.
png_header() {
  od -An -tu1 -j16 -N10 "$1" |
    awk '{ printf "%d %d %d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8, $9, $10 }'
}
for pair in "$small:640 350 8 3" "$big:1280 960 8 3"; do
  got=$(png_header "${pair%%:*}")
  if [ "$got" = "${pair#*:}" ]; then echo "ok   $(basename "${pair%%:*}"): $got (8-bit palette)"
  else fail "$(basename "${pair%%:*}"): width height depth type $got, expected ${pair#*:}"; fi
done
[ "$(identify -format '%[png:PLTE.number_colors]' "$small")" = 16 ] || fail "not 16 colours"

differ=$(compare -metric AE "$own/headless-shots/welcome.png" "$small" null: 2>&1 || true)
if [ "$differ" = 0 ]; then echo "ok   the 640x350 shot is the welcome screen, pixel for pixel"
else fail "the 640x350 shot differs from talvo-headless's welcome screen in $differ pixels"; fi

convert "$small" -depth 8 "rgb:$own/small.rgb"
convert "$big" -depth 8 "rgb:$own/big.rgb"
stretched=$(python3 - "$own/small.rgb" "$own/big.rgb" <<'EOF'
import sys
small = open(sys.argv[1], "rb").read()
big = open(sys.argv[2], "rb").read()
wrong = 0
for r in range(960):
    row = small[(r * 350 // 960) * 640 * 3:][:640 * 3]
    doubled = b"".join(row[x * 3:x * 3 + 3] * 2 for x in range(640))
    wrong += big[r * 1280 * 3:(r + 1) * 1280 * 3] != doubled
print(wrong)
EOF
)
if [ "$stretched" = 0 ]; then echo "ok   the 1280x960 shot is the 640x350 one stretched"
else fail "$stretched rows of the 1280x960 shot are not the screen rows they should show"; fi

# --- A shot that cannot be written: screenshots/ is a regular file now ---
mv "$work/screenshots" "$own/shots-before"
echo "the player's own" >"$work/screenshots"
# The game's folder and what is in it, with the times of their last change (the folder's changes
# when anything is made or removed in it), but for the test's own folder and talvo's output.
listing() { find "$work" -maxdepth 1 ! -name test ! -name talvo.out -printf '%M %s %T@ %p\n' | sort; }
before=$(listing)
xdotool key ctrl+F5
if wait_title "Talvo $dash screenshot failed: *" 5; then
  echo "ok   the title says it failed: $seen"
  import -window root "$own/title-failed.png"
  keep "$own/title-failed.png" screenshot-title-failed.png
else
  fail "no title saying the shot failed; the title is: $seen"
fi
wait_title "Talvo" 6 || fail "the title is still \"$seen\""
after=$(listing)
[ "$before" = "$after" ] || fail "the failed shot changed the game's folder: $(diff <(echo "$before") <(echo "$after"))"
[ "$(cat "$work/screenshots")" = "the player's own" ] || fail "the file screenshots was changed"

# The game goes on.
to_betting_menu
import -window root "$own/menu.png"
check_pixel "$own/menu.png" 4 4 '#55AA55' "the betting menu's green ground after the failed shot"
click 305 182  # "Quit"
wait_for_quit "after the shots"
[ "$fails" -eq 0 ]
