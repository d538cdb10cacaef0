# Shared by the real-window tests and bench/idle_window.sh (sourced, not run): an Xvfb of our own, the
# Talvo window on it, and where a screen pixel of the game shows on the X screen.
# The caller keeps xvfb_pid and talvo_pid and kills what is left in its own cleanup.

# xvfb_screen_for WxH: the X screen start_xvfb makes ($xvfb_screen) with room for a window of that
# size and its frame, at least the usual 1280x1024.
xvfb_screen_for() {
  local w=${1%x*} h=${1#*x}
  export xvfb_screen="$((w > 1280 ? w + 64 : 1280))x$((h > 1024 ? h + 64 : 1024))x24"
}

# start_xvfb: an Xvfb of our own on a display number it picks itself (the first free one; with
# -displayfd the server takes it atomically, so test runs side by side never share one); exports
# DISPLAY once the server answers. Its screen is 1280x1024 unless $xvfb_screen says otherwise
# (WxHxDEPTH: a benchmark's bigger window); $xvfb_args, when set, are more of the server's options.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  # -noreset: the server would otherwise start afresh each time its last client leaves (the check
  # below, a test's xdotool), refusing connections for that moment.
  # shellcheck disable=SC2086  # $xvfb_args is a list of options
  Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1280x1024x24}" -nolisten tcp -noreset ${xvfb_args:-} 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  # A loaded machine may take some seconds to bring the server up.
  for _ in $(seq 1 400); do [ -s "$number_file" ] && break; sleep 0.05; done
  local number
  number=$(tr -dc '0-9' <"$number_file")
  rm -f "$number_file"
  [ -n "$number" ] || { echo "Xvfb did not come up"; return 1; }
  export DISPLAY=":$number"
  local answered=""
  for _ in $(seq 1 400); do
    if xdpyinfo >/dev/null 2>&1; then answered=yes; break; fi
    sleep 0.05
  done
  [ -n "$answered" ] || { echo "Xvfb on $DISPLAY does not answer"; return 1; }
  # The window's system libraries (D-Bus and the like) keep some memory until the process ends; our
  # own code's leaks are looked for by every headless test of the sanitizer build.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# find_talvo_window: waits for the window (up to 30 s, as the sanitizer build on a busy machine can
# be slow to start; at once if talvo has ended), then sets wx, wy, ww, wh: the window as the X server
# has it, and ox, oy, pw, ph: the 4:3 picture of the 640 x 350 screen, centred in it, in X screen
# pixels. Without a window it prints what talvo wrote, if anything. $window_name, when set, names
# another window to wait for (a benchmark's bare window, with no picture of its own).
find_talvo_window() {
  local geometry=""
  for _ in $(seq 1 600); do
    if geometry=$(xwininfo -name "${window_name:-Talvo}" 2>/dev/null); then break; fi
    geometry=""
    if [ -n "${talvo_pid:-}" ] && ! kill -0 "$talvo_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$geometry" ]; then
    echo "no ${window_name:-Talvo} window"
    [ -n "${work:-}" ] && [ -s "$work/talvo.out" ] && sed 's/^/talvo: /' "$work/talvo.out"
    return 1
  fi
  field() { echo "$geometry" | sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p"; }
  wx=$(field "Absolute upper-left X"); wy=$(field "Absolute upper-left Y")
  ww=$(field "Width"); wh=$(field "Height")
  # Rounded as the game rounds it.
  if [ $((ww * 3)) -ge $((wh * 4)) ]; then ph=$wh; pw=$(((wh * 4 + 1) / 3)); pw=$((pw < ww ? pw : ww))
  else pw=$ww; ph=$(((ww * 3 + 2) / 4)); ph=$((ph < wh ? ph : wh)); fi
  ox=$((wx + (ww - pw) / 2)); oy=$((wy + (wh - ph) / 2))
}

# at_x X, at_y Y: the X screen pixel at the middle of the game's screen pixel column X or row Y.
at_x() { echo $(( ox + (2 * $1 + 1) * pw / 1280 )); }
at_y() { echo $(( oy + (2 * $1 + 1) * ph / 700 )); }

# pixel_colour PNG X Y: the colour (#RRGGBB) of the game's screen pixel (X, Y) in a screenshot.
pixel_colour() {
  convert "$1" -crop "1x1+$(at_x "$2")+$(at_y "$3")" +repage -depth 8 txt:- |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

# check_pixel PNG X Y EXPECTED WHAT: prints ok or FAIL; counts failures in $fails.
check_pixel() {
  local got; got=$(pixel_colour "$1" "$2" "$3")
  if [ "${got^^}" = "${4^^}" ]; then
    echo "ok   ($2,$3) $5: $got"
  else
    echo "FAIL ($2,$3) $5: $got, expected $4"
    fails=$((fails + 1))
  fi
}

# new_work_folder: a temporary folder in $work; when the script exits, whatever is left of talvo
# ($talvo_pid, set by the caller) and of our Xvfb ($xvfb_pid) is stopped and the folder removed.
new_work_folder() {
  work=$(mktemp -d)
  snaps=$(mktemp -d)  # the waits' looks at the screen, away from the game's folder
  xvfb_pid=""
  talvo_pid=""
  trap remove_work_folder EXIT
}
remove_work_folder() {
  [ -n "$talvo_pid" ] && kill "$talvo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work" "${snaps:-}"
}

# --- Waiting for the screen ---------------------------------------------------------------------
# The tests wait for what they need (the window, a screen drawn, the game settled after a press)
# rather than for a guessed time: a loaded machine, or the sanitizer build, takes longer, and an
# idle one need not wait at all. A wait that runs out does not fail by itself: the checks after it
# look at the screen as it then is and say what is wrong.

# The looks at the screen go in $snaps (new_work_folder makes it), else in $work.
# snap [FILE]: the X screen now, raw (three bytes a pixel, 1280 pixels a row; $snaps/snap.rgb).
snap() { import -window root -depth 8 "rgb:${1:-${snaps:-$work}/snap.rgb}"; }

# snap_colour X Y [FILE]: the colour (#RRGGBB) of the game's screen pixel (X, Y) in a snap.
snap_colour() {
  od -An -tx1 -j $((($(at_y "$2") * 1280 + $(at_x "$1")) * 3)) -N3 "${3:-${snaps:-$work}/snap.rgb}" |
    tr -d ' \n' | tr a-f A-F | sed 's/^/#/'
}

# deadline_in SECONDS: the time (date +%s%N) that many whole seconds from now.
deadline_in() { echo $(($(date +%s%N) + $1 * 1000000000)); }
before_deadline() { [ "$(date +%s%N)" -lt "$1" ]; }

# wait_screen SECONDS X Y COLOUR [X Y COLOUR...]: waits until the game's screen shows every colour
# at its pixel; false if it does not within SECONDS.
wait_screen() {
  local until; until=$(deadline_in "$1")
  shift
  while :; do
    snap
    local args=("$@") all=yes
    while [ "${#args[@]}" -ge 3 ]; do
      [ "$(snap_colour "${args[0]}" "${args[1]}")" = "${args[2]^^}" ] || { all=""; break; }
      args=("${args[@]:3}")
    done
    [ -n "$all" ] && return 0
    before_deadline "$until" || return 1
    sleep 0.05
  done
}

# wait_still [SECONDS]: waits (up to 10 s) until two looks at the screen in a row are the same: the
# game has drawn what it was drawing and waits. The first look is the last snap, if any.
wait_still() {
  local until; until=$(deadline_in "${1:-10}")
  local dir=${snaps:-$work}
  if [ -s "$dir/snap.rgb" ]; then cp "$dir/snap.rgb" "$dir/still-a.rgb"; else snap "$dir/still-a.rgb"; fi
  while :; do
    sleep 0.05
    snap "$dir/still-b.rgb"
    cmp -s "$dir/still-a.rgb" "$dir/still-b.rgb" && return 0
    mv "$dir/still-b.rgb" "$dir/still-a.rgb"
    before_deadline "$until" || return 1
  done
}

# wait_changed FILE [SECONDS]: waits (up to 10 s) until the screen is no longer the snap FILE; the
# look that differs is left in $snaps/snap.rgb.
wait_changed() {
  local until; until=$(deadline_in "${2:-10}")
  while :; do
    snap
    cmp -s "$1" "${snaps:-$work}/snap.rgb" || return 0
    before_deadline "$until" || return 1
    sleep 0.05
  done
}

# click X Y: the pointer to the game's screen pixel (X, Y), then a left click, and the game given
# the time to take it: until the screen has changed from what the player saw before the click, and
# has settled (a new screen takes no click made before it was shown). Before the click, the game's
# own arrow is drawn where the pointer now is (white inside it three pixels right of its tip and
# nine below; where the game hides it, the screen settled after 3 s), so that the change waited
# for is the click's. A click that changes nothing waits 10 s: every click here brings something.
# A second click at the same place within the double-click time (500 ms, SDL's) would be the
# second press of a double click, which the screen after the first one does not take: such a click
# waits for the rest of that time first, as a player's hand would.
last_click=""
click() {
  xdotool mousemove "$(at_x "$1")" "$(at_y "$2")"
  wait_screen 3 $(($1 + 3)) $(($2 + 9)) '#FFFFFF' || { wait_still || true; snap; }
  mv "${snaps:-$work}/snap.rgb" "${snaps:-$work}/before-click.rgb"
  if [ "${last_click% *}" = "$1 $2" ]; then
    local since=$((($(date +%s%N) - ${last_click##* }) / 1000000))
    [ "$since" -ge 600 ] || sleep "0.$(printf %03d $((600 - since)))"
  fi
  xdotool click 1
  last_click="$1 $2 $(date +%s%N)"
  wait_changed "${snaps:-$work}/before-click.rgb" || true
  wait_still || true
}

# press_at X Y: the pointer to the game's screen pixel (X, Y) and a left click, for a screen that
# is not to take it (the opening, the draw), so nothing is waited for.
press_at() { xdotool mousemove "$(at_x "$1")" "$(at_y "$2")" click 1; last_click=""; }

# The default scheme's betting menu: its green ground (colour 42) at the left edge, the upper
# panel (14) and the money text's box (colour 8 = 27). The opening shows card backs at the first,
# the welcome screen black.
menu_pixels=(10 175 '#55AA55' 45 150 '#AAAA55' 460 158 '#00FFFF')
# wait_menu: waits (up to 30 s) for the betting menu.
wait_menu() { wait_screen 30 "${menu_pixels[@]}" || true; wait_still || true; }

# wait_results [X Y]: waits (up to 30 s) for the results' banner, its face (colour 8, #00FFFF) at
# its left end (120, 150 for one ticket), then for the fanfare of a win or the warning of a loss to
# end. They are heard, not seen (the screen does not change while they play, nor when they end),
# and a key pressed during them only cuts them short, so the test lets them play out: the fanfare
# is TALVO.SNG's last four notes, 1.06 s by the game's clock, the warning two tones, 0.5 s.
wait_results() {
  wait_screen 30 "${1:-120}" "${2:-150}" '#00FFFF' || true
  sleep 2
}

# wait_credits: waits (up to 30 s) for the opening's credits board: its olive board (colour 2)
# inside the green frame, over the card backs (the welcome screen is black at the frame's place).
wait_credits() { wait_screen 30 140 75 '#AAAA55' 105 50 '#55AA55' || true; }

# to_betting_menu: from the welcome screen to the first betting menu with help switched off:
# "Help Off", "Play Game", and Esc, which the opening reads once its song starts, after the credits'
# four aces (it is sent once the credits are up, so that it does not cut the card backs' tiling
# short); then the menu.
to_betting_menu() {
  click 322 229       # "Help On" becomes "Help Off"
  click 322 253       # "Play Game"
  wait_credits
  xdotool key Escape
  wait_menu
}

# saved_record: record 1 of the game's TALVO.DAT as talvo-data dumps it ($talvo_data, set by the
# caller): number, name, colours, bankroll, sound and help, tab-separated.
saved_record() { "$talvo_data" dump "$work/TALVO.DAT" | head -n 1; }

# check_one_quarter_ticket BANKROLL: the bankroll after one $.25 ticket bought from $100.00, which
# pays 0, 1.25, 6.25, 62.5 or 6250 for 0 to 4 matches; counts a failure in $fails.
check_one_quarter_ticket() {
  case "$1" in
    99.75|101|106|162.25|6349.75) echo "ok   one ticket paid for: bankroll $1";;
    *) echo "FAIL bankroll $1 is not 100 - 0.25 plus a payout"; fails=$((fails + 1));;
  esac
}

# wait_talvo_end SECONDS WHAT [SIGNAL]: talvo must end by itself within SECONDS (a decimal) of now,
# after WHAT; if it does not, a failure is counted in $fails, the screen is kept
# ($TALVO_E2E_SHOT or $work/stuck.png) and talvo is sent SIGNAL (KILL unless told). Sets $code to
# its exit code and $took to the milliseconds it took to end.
wait_talvo_end() {
  local from tries
  from=$(date +%s%N)
  tries=$(awk -v s="$1" 'BEGIN { printf "%d", s * 50 }')
  set +e
  for _ in $(seq 1 "$tries"); do kill -0 "$talvo_pid" 2>/dev/null || break; sleep 0.02; done
  took=$(( ($(date +%s%N) - from) / 1000000 ))
  if kill -0 "$talvo_pid" 2>/dev/null; then
    echo "FAIL talvo still runs $took ms after $2"
    import -window root "${TALVO_E2E_SHOT:-$work/stuck.png}" 2>/dev/null
    kill -"${3:-KILL}" "$talvo_pid"
    fails=$((fails + 1))
  fi
  wait "$talvo_pid"
  code=$?
  set -e
  talvo_pid=""
}

# wait_for_quit: after "Quit", talvo must end by itself within five seconds; sets $code to its exit
# code (or counts a failure in $fails and stops it).
wait_for_quit() {
  wait_talvo_end 5 "Quit${1:+ ($1)}" TERM
  [ "$code" -eq 0 ] || { echo "talvo exited with $code"; fails=$((fails + 1)); }
}

# start_game [ARG ...]: $talvo and the data files beside it copied into $work and started there
# (with those arguments), in a window on an Xvfb of our own; returns once the first screen is drawn.
start_game() {
  local bin
  bin=$(dirname "$talvo")
  cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  start_xvfb
  (cd "$work" && exec ./talvo "$@" >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
}

# The welcome screen: its title band (colour 14) and its white board.
welcome_pixels=(115 35 '#AAAA55' 150 310 '#FFFFFF')
# wait_welcome: waits (up to 30 s) for the welcome screen, drawn and settled.
wait_welcome() { wait_screen 30 "${welcome_pixels[@]}" || true; wait_still || true; }

# build_name BIN: how a benchmark names a build's bin folder in its table: the folder above the build
# folder, then the bin folder's name (e.g. main/bin).
build_name() { echo "$(cd "$1/../.." 2>/dev/null && basename "$PWD")/$(basename "$1")"; }

# copy_builds BIN ...: each build's talvo and data files copied into a folder of its own, $work/1,
# $work/2 and on, in the order given; appends each build's name to the array $names and its folder
# to $dirs (the benchmarks that measure several builds in turn).
copy_builds() {
  local bin i=0
  for bin in "$@"; do
    i=$((i + 1))
    mkdir -p "$work/$i"
    cp "$bin/talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/$i/"
    names+=("$(build_name "$bin")")
    dirs+=("$work/$i")
  done
}

# stop_talvo_and_xvfb: the talvo ($talvo_pid) and the Xvfb ($xvfb_pid) a benchmark started for one
# build are ended (SIGTERM) and waited for.
stop_talvo_and_xvfb() {
  kill "$talvo_pid" 2>/dev/null || true
  wait "$talvo_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  talvo_pid=""
  xvfb_pid=""
}

# stop_left_on_exit: when a benchmark that starts one build after another ends, whatever is left of
# the talvo ($talvo_pid) and the Xvfb ($xvfb_pid) it started last is stopped.
stop_left_on_exit() {
  talvo_pid=""
  xvfb_pid=""
  trap '[ -n "${talvo_pid:-}" ] && kill "$talvo_pid" 2>/dev/null; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
}
