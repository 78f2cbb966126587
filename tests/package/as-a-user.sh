#!/bin/bash
# The installed packages as a user who is not root meets them, on the X display the
# caller provides (run-under-xvfb.sh): the workshop started as the desktop entry starts
# it opens the course the machine offers, on its first window; a course compiled and
# registered with the installed cvcourse becomes the user's own and is opened instead;
# the teacher's class view reads the class.
# Usage: as-a-user.sh SOURCE_DIR
set -u
BIN=/usr/bin
SRC=$1
. "$SRC/tests/e2e/e2e-common.sh"
# The store a user's workshop keeps by itself, not one a test names.
unset CORVANTIS_REGISTRY

start_installed_workshop() {
  CORVANTIS_E2E_RUN=$W /usr/bin/corvantis >>"$W/app.log" 2>&1 &
  APP_PID=$!
}
stop_workshop() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
  local p
  for p in $(leftovers | cut -d' ' -f1); do kill "$p" 2>/dev/null; done
}
user_courses() { cvcourse courses 2>>"$W/app.log"; }

echo "== the workshop from the menu: the machine's course, on the greeting"
STORE=$XDG_CONFIG_HOME/ZKM/Corvantis/registry.db
[ -e "$STORE" ] && fail "a new user has a settings store already"
start_installed_workshop
# Without the course the workshop would ask which course to open instead.
wait_window 'Corvantis Tutor' 60 >/dev/null || exit 1
xdotool search --onlyvisible --name 'Open Course' >/dev/null 2>&1 && fail "the workshop asks for a course"
[ -f "$STORE" ] || fail "no settings store in the user's configuration directory"
expect_eq "the user's courses after the first start" "$(user_courses)" "OFFICE	/usr/share/corvantis/courses/office-basics"
stop_workshop

echo "== a course compiled and registered with the installed cvcourse"
cvcourse build "$SRC/courses/office-basics" "$W/course" >>"$W/app.log" 2>&1 || fail "cvcourse build"
cvcourse register "$W/course" >>"$W/app.log" 2>&1 || fail "cvcourse register"
expect_eq "the user's courses once registered" "$(user_courses)" "OFFICE	$W/course"
expect_eq "the compiled course's own programs" \
  "$(sqlite3 "$W/course/Course.mdb" "select distinct DefPath from Platform where DefPath like '/%'")" "$W/course/bin"
start_installed_workshop
wait_window 'Corvantis Tutor' 60 >/dev/null || exit 1
# The machine's offer never takes the place of what the user registered.
expect_eq "the user's courses after another start" "$(user_courses)" "OFFICE	$W/course"
stop_workshop

echo "== the teacher's programs read the class"
corvantis-class OFFICE --export "$W/class.csv" >>"$W/app.log" 2>&1 || fail "corvantis-class --export"
[ -s "$W/class.csv" ] || fail "corvantis-class wrote no class"
# The records need the centre's address, which a plain seat has not: the program only answers.
corvantis-records --help | grep -q -- '--course' || fail "corvantis-records --help"
echo "PASS (as $(id -un))"
