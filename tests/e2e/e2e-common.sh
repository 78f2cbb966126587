# Shared by the end-to-end scripts, sourced once BIN (the built programs) and SRC (the
# source tree) are set: a private home and settings store, the window helpers driven
# with xdotool, the settings store and journal read with sqlite3, and the steps every
# run takes (the course compiled, a new student, the questions answered).
W=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-e2e-XXXXXX")
SHOTS=${E2E_SHOTS:-}
export HOME=$W/home XDG_CONFIG_HOME=$W/home/.config XDG_DATA_HOME=$W/home/.local/share \
  XDG_CACHE_HOME=$W/home/.cache XDG_STATE_HOME=$W/home/.local/state XDG_RUNTIME_DIR=$W/run \
  CORVANTIS_REGISTRY=$W/registry.db
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
APP_PID=""
STEP=0

cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID"; wait "$APP_PID" 2>/dev/null; fi
  local p
  for p in $(leftovers | cut -d' ' -f1); do kill "$p" 2>/dev/null; done
  rm -rf "$W"
}
trap cleanup EXIT

shot() {
  STEP=$((STEP + 1))
  [ -n "$SHOTS" ] && import -window root "$SHOTS/step$(printf %02d $STEP)-$1.png" 2>/dev/null
  return 0
}

# A window that never came may be a workshop stuck in a wait: where its main thread
# stands tells which, where a timeout alone could not.
where_the_workshop_is() {
  [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null && command -v gdb >/dev/null || return 0
  echo "--- where the workshop's main thread is"
  timeout 60 gdb -p "$APP_PID" -batch -nx -ex 'bt 40' 2>/dev/null | grep '^#'
}

windows() { # every visible named window, for diagnostics
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $id: $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

fail() {
  # Inside $(...) only the subshell ends: the marker file tells the main shell.
  [ -e "$W/failed" ] && exit 1
  touch "$W/failed"
  echo "FAIL: $*" >&2
  echo "visible windows:" >&2; windows >&2
  [ -f "$W/app.log" ] && { echo "--- workshop output" >&2; tail -n 40 "$W/app.log" >&2; }
  where_the_workshop_is >&2
  shot failure
  exit 1
}

# The id of a visible window whose title matches the regex, waiting up to $2 seconds.
wait_window() {
  local deadline=$((SECONDS + ${2:-15})) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "no window titled /$1/ within ${2:-15} s"
}

wait_gone() {
  local deadline=$((SECONDS + ${2:-15}))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  fail "window /$1/ still open after ${2:-15} s"
}

# Brings window $1 to the front with the keyboard, as the student's click would: through
# the window manager, or on the X server itself where the window manager lets such
# requests pass (Weston's, which only the compositor's own pointer and keyboard move;
# a headless one has none). Once it has let one pass, the rest go straight to the server.
# The keys follow only once the X server has put the keyboard focus there: a compositor's
# window manager names the active window a moment before.
DIRECT_FOCUS=""
front() {
  local tries=0
  if [ -z "$DIRECT_FOCUS" ]; then
    xdotool windowactivate "$1" 2>/dev/null
    while [ "$(xdotool getactivewindow 2>/dev/null)" != "$1" ]; do
      tries=$((tries + 1))
      [ $tries -gt 30 ] && { DIRECT_FOCUS=1; echo "(the window manager did not activate $1: focusing it directly)" >&2; break; }
      sleep 0.1
    done
  fi
  [ -n "$DIRECT_FOCUS" ] && xdotool windowraise "$1" windowfocus "$1" 2>/dev/null
  tries=0
  while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$1" ] && [ $tries -lt 30 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
}

# Waits until the window titled $1 has come to the front and taken the keyboard by
# itself, as the workshop's question windows do.
wait_front() {
  local id deadline=$((SECONDS + 10))
  id=$(wait_window "$1") || exit 1
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ]; do
    [ $SECONDS -lt $deadline ] ||
      fail "window /$1/ did not come to the front: active $(xdotool getactivewindow getwindowname 2>/dev/null), focus $(xdotool getwindowfocus getwindowname 2>/dev/null)"
    sleep 0.1
  done
}

# Answers the question window titled $1, once it is in front, with the keys that follow.
answer() {
  wait_front "$1"
  keys_to "$@"
}

# Activates the window titled $1 and sends it the keys that follow.
keys_to() {
  local id; id=$(wait_window "$1") || exit 1
  front "$id"
  shift
  xdotool key --clearmodifiers --delay 60 "$@"
}

type_to() {
  local id; id=$(wait_window "$1") || exit 1
  front "$id"
  xdotool type --delay 40 "$2"
}

start_workshop() {
  CORVANTIS_E2E_RUN=$W "$BIN/corvantis" OFFICE >>"$W/app.log" 2>&1 &
  APP_PID=$!
}

reg_value() { # reg_value KEYPATH NAME: a string value of the settings store
  sqlite3 "$CORVANTIS_REGISTRY" "
    with recursive p(id, path) as (
      select id, name from SettingsKeys where parent = 0
      union all select k.id, p.path || '\\' || k.name from SettingsKeys k join p on k.parent = p.id)
    select cast(rtrim(v.data, x'00') as text) from p join SettingsValues v on v.keyId = p.id
    where p.path = '$1' and v.folded = lower('$2')"
}

expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# Waits until the workshop process has ended by itself.
wait_exit() {
  local deadline=$((SECONDS + ${1:-15}))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the workshop did not end within ${1:-15} s"
    sleep 0.2
  done
  wait "$APP_PID"
  APP_PID=""
}

# Clicks the bar's button $1 places from the right (0: Start Tutor, or Stop Tutor while
# tutoring; 2: Mark As Done). xwininfo gives the position the window manager placed it
# at (xdotool's geometry ignores the frame).
click_bar_button() {
  local id x y w h info
  id=$(wait_window 'Corvantis (Control Center|Workshop) - ') || exit 1
  front "$id"
  info=$(xwininfo -id "$id")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  xdotool mousemove --sync $((x + w - 16 - 33 * $1)) $((y + 16)) click 1
}

# The workshop and whatever it started: they alone carry the mark start_workshop sets.
leftovers() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "CORVANTIS_E2E_RUN=$W" &&
      echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline")"
  done
}

# The window manager's view of window $1: its state (Normal, Iconic) and whether it is
# kept above others.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }
kept_above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }

# The bar's outer frame, with the window manager's decorations, as "left top right
# bottom", and the work area's the same way.
bar_edges() {
  local info x y w h extents
  info=$(xwininfo -id "$1") || return 1
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  # left, right, top, bottom; none where the window manager draws no frame.
  read -r -a extents <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)"
  [ ${#extents[@]} = 4 ] || extents=(0 0 0 0)
  echo "$((x - extents[0])) $((y - extents[2])) $((x + w + extents[1])) $((y + h + extents[3]))"
}
work_area_edges() { # the whole screen where the window manager names no work area
  local area
  read -r -a area <<<"$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)"
  [ ${#area[@]} -ge 4 ] ||
    read -r -a area <<<"0 0 $(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
  echo "${area[0]} ${area[1]} $((area[0] + area[2])) $((area[1] + area[3]))"
}

# A new student's bar sits in the work area's bottom right corner, its frame included.
# The window manager frames it a moment after it is shown, and the bar then moves to keep
# its corner: its place is read once it has settled.
check_bar_bottom_right() {
  local id edges area deadline=$((SECONDS + 10))
  id=$(wait_window "$BAR") || exit 1
  area=$(work_area_edges)
  while edges=$(bar_edges "$id") && [ "$(cut -d' ' -f3-4 <<<"$edges")" != "$(cut -d' ' -f3-4 <<<"$area")" ]; do
    [ $SECONDS -lt $deadline ] || fail "the bar (left top right bottom $edges) is not in the bottom right corner of the work area ($area)"
    sleep 0.2
  done
}

# While a lab runs the bar stays above the lab's window $1, even with that window active.
check_bar_above() {
  local bar stacking
  bar=$(wait_window 'Corvantis (Control Center|Workshop) - ') || exit 1
  kept_above "$bar" || fail "the bar is not kept above other windows during the lab: $(xprop -id "$bar" _NET_WM_STATE)"
  front "$1"
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d , | tr ' ' '\n')
  [ "$(grep -nix "$(printf '0x%x' "$bar")" <<<"$stacking" | cut -d: -f1)" -gt \
    "$(grep -nix "$(printf '0x%x' "$1")" <<<"$stacking" | cut -d: -f1)" ] ||
    fail "the bar is stacked below the lab's window (bottom to top: $(tr '\n' ' ' <<<"$stacking"))"
}

# Waits until every window of $2... is in the window manager's state $1.
wait_wm_state() {
  local state=$1 id deadline=$((SECONDS + 15))
  shift
  for id in "$@"; do
    until [ "$(wm_state "$id")" = "$state" ]; do
      [ $SECONDS -lt $deadline ] || fail "window $id ($(xdotool getwindowname "$id" 2>/dev/null)) is $(wm_state "$id"), not $state"
      sleep 0.2
    done
  done
}

# The Workshop menu's Minimize All puts the bar and the lab's windows $@ away; the
# student brings the bar back (as from the task bar) and the lab's windows come with it.
minimize_all_and_back() {
  local bar info x y
  bar=$(wait_window 'Corvantis (Control Center|Workshop) - ') || exit 1
  front "$bar"
  info=$(xwininfo -id "$bar")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  xdotool mousemove --sync $((x + 16)) $((y + 16)) click 1   # the Workshop menu's button
  wait_menu
  xdotool key --clearmodifiers m                            # Minimize All
  wait_wm_state Iconic "$bar" "$@"
  shot minimized
  xdotool windowactivate "$bar" 2>/dev/null
  wait_wm_state Normal "$bar" "$@"
}

# Waits until a menu of the workshop is open: the pop-up takes the keyboard.
wait_menu() {
  local deadline=$((SECONDS + 10))
  until [ -n "$(open_popups)" ]; do
    [ $SECONDS -lt $deadline ] || fail "the Workshop menu did not open"
    sleep 0.1
  done
}
open_popups() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^corvantis$' 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
  done
}

# The bar's close button, as the window manager sends it.
close_bar() {
  local id; id=$(wait_window 'Corvantis (Control Center|Workshop) - ') || exit 1
  front "$id"
  "$BIN/e2e_close_window" "$id" || fail "could not ask the bar to close"
}

BAR='Corvantis Control Center - Office Basics'
COURSE_KEY='HKEY_LOCAL_MACHINE\Software\ZKM\Corvantis\OFFICE'

compile_course() {
  # Without its voices the workshop opens on a question about the wave directory it
  # cannot find, not on the greeting: a build tree short of them is named as such.
  [ -f "$BIN/Waves/stop.wav" ] || fail "no Waves/stop.wav beside the workshop in $BIN: build all targets (the waves target speaks them)"
  "$BIN/cvcourse" build "$SRC/courses/office-basics" "$W/course" >"$W/app.log" 2>&1 || fail "cvcourse build failed"
  "$BIN/cvcourse" register "$W/course" >>"$W/app.log" 2>&1 || fail "cvcourse register failed"
  expect_eq "registered course path" "$(reg_value "$COURSE_KEY" CoursePath)" "$W/course"
}

# A first-time user starts the workshop and creates the student named $1 through the
# dialogs, leaving the workshop running on the Control Center.
create_student() {
  start_workshop
  keys_to 'Corvantis Tutor' Return                   # the greeting
  type_to 'New Student' "$1" || exit 1
  shot new-student
  xdotool key --clearmodifiers Tab Return           # Tab proposes first name, ID and directory
  wait_gone 'New Student'
  keys_to 'Corvantis Tutor' Escape                  # no tutorial
  wait_window "$BAR" 20 >/dev/null || exit 1
  check_bar_bottom_right
}

# The workshop closed by its close button and started again: in single-user mode it
# logs the same student in without asking, back on the Control Center.
restart_as_the_same_student() {
  close_bar
  wait_exit 20
  start_workshop
  keys_to 'Corvantis Tutor' Return                   # the greeting, now without set-up
  sleep 1
  keys_to 'Corvantis Tutor' Escape                  # no operational brush-up
  wait_window "$BAR" 20 >/dev/null || exit 1
  xdotool search --onlyvisible --name 'New Student|Login' >/dev/null 2>&1 && fail "asked for a student again in single-user mode"
}

# The pretest of a task of three questions (true/false, multiple choice, short answer):
# True and Sure; C of the multiple choice and Sure; the short answer $1 typed, then
# Unsure. The focus starts on the first answer, and the responses follow the answers:
# from A forwards lie B, C, D, then Sure once answered; from the answer field backwards
# lie Skip All, Skip, Unsure.
answer_pretest() {
  keys_to 'Corvantis Tutor' Return                   # the pretest's announcement
  answer 'Pretest \(1 of 3\)' alt+t alt+s
  answer 'Pretest \(2 of 3\)' Tab Tab space Tab Tab Return
  wait_front 'Pretest \(3 of 3\)'
  type_to 'Pretest \(3 of 3\)' "$1" || exit 1
  xdotool key --clearmodifiers --delay 60 shift+Tab shift+Tab shift+Tab space
}

# The post-test of such a task, every answer Sure: True, B, the short answer $1; the
# answer shown after each, then Continue. Show Answer now stands between Skip All and
# the answer field. Then the results window, closed, and no next task now.
answer_posttest() {
  answer 'Post-test \(1 of 3\)' alt+t alt+s alt+c
  answer 'Post-test \(2 of 3\)' Tab space Tab Tab Tab Return alt+c
  wait_front 'Post-test \(3 of 3\)'
  type_to 'Post-test \(3 of 3\)' "$1" || exit 1
  xdotool key --clearmodifiers --delay 60 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space alt+c
  wait_window 'Progress Report' 20 >/dev/null || exit 1
  shot results
  keys_to 'Progress Report' Escape
  wait_gone 'Progress Report'
  keys_to 'Corvantis Tutor' Escape                  # not on to the next task now
  wait_gone 'Corvantis Tutor'
}

q() { sqlite3 -separator ' ' "$JOURNAL" "$1"; }

# The answers to task $2 kept in table $1: a sure answer counts as sure only when it is
# right. A choice is kept as its number, a short answer as its text (quoted).
task_answers() {
  q "select ID, Answered, Skipped, Correct, Sure, AnswerInt, quote(AnswerText)
     from $1 where TaskID = $2 order by ID" | tr '\n' ';'
}

# The journal after task $1 of skill $2 and goal $3 was done with answer_pretest and
# answer_posttest (its questions are 10 x the task's ID + 1 to 3; $4 is the short answer
# typed): the answer rows, the task's row and the roll-ups to the course.
check_task_done_as_answered() {
  local task=$1 skill=$2 goal=$3 text=$4 first=$(($1 * 10 + 1))
  expect_eq "pretest answers (id answered skipped correct sure int text)" "$(task_answers PreAnswers "$task")" \
    "$first -1 0 -1 -1 1 '';$((first + 1)) -1 0 0 0 3 '';$((first + 2)) -1 0 -1 0 0 '$text';"
  expect_eq "post-test answers" "$(task_answers Answers "$task")" \
    "$first -1 0 -1 -1 1 '';$((first + 1)) -1 0 -1 -1 2 '';$((first + 2)) -1 0 -1 -1 0 '$text';"
  expect_eq "task $task (done score answered correct sure skipped pre-answered pre-correct pre-sure pre-skipped)" \
    "$(q "select Done, DoneDate is not null, Score, Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped from Task where ID = $task")" \
    "-1 1 100 3 3 3 0 3 2 1 0"
  expect_eq "skill $skill roll-up (tasks done, answered, correct, pre-correct)" \
    "$(q "select TasksDone, Answered, Correct, PreCorrect from Skill where ID = $skill")" "1 3 3 2"
  expect_eq "goal $goal roll-up" "$(q "select TasksDone, Answered, Correct, PreCorrect from Goal where ID = $goal")" "1 3 3 2"
  expect_eq "course roll-up" "$(q "select TasksDone, Answered, Correct, PreCorrect from Course")" "1 3 3 2"
}

# Closes the workshop by its close button and checks that nothing it started is left.
close_and_check_nothing_left() {
  close_bar
  wait_exit 20
  local deadline=$((SECONDS + 5)) left
  while left=$(leftovers) && [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  [ -z "$left" ] || fail "processes left behind: $left"
}
