#!/bin/bash
# The workshop as a screen reader meets it, on the accessibility bus of a private
# session: the Control Center and a pretest question read through AT-SPI (names, roles,
# states, the question as the window's description, where the focus is), and the
# question answered with the keyboard alone. Runs on the X display and session bus the
# caller provides (run-under-xvfb.sh, dbus-run-session).
# Usage: screen_reader_x11.sh BIN_DIR SOURCE_DIR
set -u
BIN=$1
SRC=$2
. "$SRC/tests/e2e/e2e-common.sh"
READER="/usr/bin/python3 $(dirname "$0")/screen_reader.py"
LISTENER=""
BUS_LAUNCHER=""
stop_reader() {
  [ -n "$LISTENER" ] && kill "$LISTENER" 2>/dev/null
  # The bus's launcher ends its bus and registry with it.
  [ -n "$BUS_LAUNCHER" ] && kill "$BUS_LAUNCHER" 2>/dev/null
  cleanup
}
trap stop_reader EXIT

# Every read is a process of its own with a deadline; a failed read says what it saw.
read_as_reader() {
  timeout 40 $READER "$@" >"$W/read.log" 2>&1 || { cat "$W/read.log" >&2; fail "screen reader: $*"; }
}

# Waits for an event line holding $1 among those the listener recorded.
wait_event() {
  local deadline=$((SECONDS + ${2:-10}))
  until grep -qF -- "$1" "$W/events" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "events heard:" >&2; cat "$W/events" >&2; fail "no event $1"; }
    sleep 0.2
  done
}

JOURNAL=$HOME/Corvantis/Ada/OFFICE/Journal.mdb

echo "== the accessibility bus, and a listener on it as a screen reader has"
# Started by the session bus, the launcher keeps its socket in the private home.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME ||
  fail "could not hand the session bus the private home"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "the accessibility bus did not start"
BUS_LAUNCHER=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus | awk '{print $2}')
$READER listen "$W/events" 2>"$W/listener.log" &
LISTENER=$!
wait_event '"listening"'

echo "== a new student, then the Control Center read"
compile_course
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
create_student 'Ada Lovelace'
read_as_reader wait-app corvantis 20
front "$(wait_window "$BAR")"
read_as_reader bar "^$BAR\$" Ada   # the bar shows the first name

echo "== the tutor started and a pretest question answered by keyboard alone"
keys_to "$BAR" Tab                                   # from the menu to Start Tutor
wait_event '"role": "push button", "name": "Start Tutor"}'
xdotool key --clearmodifiers space
# With a reader on the bus every window the tutor opens is read as it shows, which on a
# loaded machine takes longer than a window alone.
wait_window 'Corvantis Tutor' 40 >/dev/null || exit 1
keys_to 'Corvantis Tutor' Return                     # the pretest's announcement
wait_window 'Pretest \(1 of 3\)' 20 >/dev/null || exit 1
Q1='Ctrl+S saves the file under the name it already has.'
read_as_reader question 'Pretest \(1 of 3\)' "$Q1" True
# A screen reader speaks the first answer as the window opens.
wait_event '{"event": "focus", "window": "Pretest (1 of 3)", "role": "check box", "name": "True"}'
keys_to 'Pretest \(1 of 3\)' space
read_as_reader question 'Pretest \(1 of 3\)' "$Q1" True True Sure Unsure
xdotool key --clearmodifiers --delay 60 Tab Tab
read_as_reader question 'Pretest \(1 of 3\)' "$Q1" Sure True Sure Unsure
wait_event '{"event": "focus", "window": "Pretest (1 of 3)", "role": "push button", "name": "Sure"}'
xdotool key --clearmodifiers Return
wait_window 'Pretest \(2 of 3\)' 20 >/dev/null || exit 1
read_as_reader question 'Pretest \(2 of 3\)' 'Which key takes the cursor to the very end of the file?' 'A: End'
expect_eq "the first answer (id answered correct sure choice)" \
  "$(sqlite3 -separator ' ' "$JOURNAL" 'select ID, Answered, Correct, Sure, AnswerInt from PreAnswers where ID = 1001')" \
  "1001 -1 -1 -1 1"
echo "PASS"
