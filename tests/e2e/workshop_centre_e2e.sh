#!/bin/bash
# A new student's road at a seat of a training centre, driven with simulated input on
# the X display the caller provides: the centre set up and the sample course put on its
# server once by the administrator, the seat logged in to the server as a member of the
# seats' role alone (its password in libpq's password file),
# a student made through the dialogs with a password (on the centre's roster, the journal
# a schema on the server that the student's own login alone writes, nothing of it in the
# seat's own store), signed in again by password after a restart, the server refusing a
# wrong one first, the first task's pretest, lab in Mousepad and post-test, and what
# the server's journal kept, read on the server and once more in a copy taken out to a
# file.
# Usage: workshop_centre_e2e.sh BIN_DIR SOURCE_DIR SERVER_DIR
#   SERVER_DIR: the test run's private server (scripts/centre-server), started if need be.
set -u
BIN=$1
SRC=$2
SERVER_DIR=$3
. "$(dirname "$0")/e2e-common.sh"

SERVER=$("$SRC/scripts/centre-server" start "$SERVER_DIR" --fast)
SERVER=${SERVER%%$'\n'*}
[ -n "$SERVER" ] || fail "the centre's server did not start under $SERVER_DIR"
# A centre of its own on the shared server, and roles of its own (a server's roles are
# shared by its databases), gone again at the end.
CENTRE_DB=e2e_centre_$$
SEATS=e2e_seat_$$
SEAT_LOGIN=e2e_seat_login_$$
psql -X -q "$SERVER" -c "create database $CENTRE_DB" >/dev/null || fail "could not make the centre's database"
STUDENTS=e2e_student_$$
drop_centre() {
  psql -X -q "$SERVER" -c "drop database if exists $CENTRE_DB with (force)" >/dev/null 2>&1
  # The students' logins the centre made, then the groups.
  psql -X -A -t "$SERVER" -c "select r.rolname from pg_roles r join pg_auth_members m on m.member = r.oid
                               join pg_roles g on g.oid = m.roleid where g.rolname = '$STUDENTS'" 2>/dev/null |
    while read -r login; do [ -n "$login" ] && psql -X -q "$SERVER" -c "drop role if exists \"$login\"" >/dev/null 2>&1; done
  psql -X -q "$SERVER" -c "drop role if exists $SEAT_LOGIN" -c "drop role if exists $SEATS" -c "drop role if exists e2e_teacher_$$" \
    -c "drop role if exists e2e_manager_$$" -c "drop role if exists $STUDENTS" >/dev/null 2>&1
}
trap 'cleanup; drop_centre' EXIT
ADMIN="$SERVER dbname=$CENTRE_DB"
"$BIN/cvcourse" centre-setup "$ADMIN" --seat-role "$SEATS" --teacher-role "e2e_teacher_$$" --manager-role "e2e_manager_$$" \
  --student-role "$STUDENTS" >"$W/app.log" 2>&1 || fail "cvcourse centre-setup failed"
# The seat's login gives its password from libpq's password file, as at a real centre.
SEAT_PASSWORD=seat-$$-$RANDOM
psql -X -q "$ADMIN" -c "create role $SEAT_LOGIN login in role $SEATS password '$SEAT_PASSWORD'" >/dev/null ||
  fail "could not make the seat's login"
export PGPASSFILE=$W/seat.pgpass
echo "*:*:*:$SEAT_LOGIN:$SEAT_PASSWORD" >"$PGPASSFILE"
chmod 600 "$PGPASSFILE"
PASSWORD=grace42
# One value read on the centre's server, as its administrator.
on_server() { psql -X -A -t -F ' ' "$ADMIN" -c "$1"; }

STUDENT_DIR=$HOME/Corvantis/Grace/OFFICE

echo "== the sample course put on the centre's server"
[ -f "$BIN/Waves/stop.wav" ] || fail "no Waves/stop.wav beside the workshop in $BIN: build all targets (the waves target speaks them)"
"$BIN/cvcourse" build "$SRC/courses/office-basics" "$W/course" >>"$W/app.log" 2>&1 || fail "cvcourse build failed"
"$BIN/cvcourse" register "$W/course" --centre "$ADMIN" >>"$W/app.log" 2>&1 || fail "cvcourse register --centre failed"
# From here on the seat alone, as a member of the seats' role.
export CORVANTIS_CENTRE="$ADMIN user=$SEAT_LOGIN"
expect_eq "course on the centre" "$(on_server "select CourseID || ' ' || CoursePath from centre.Courses")" "OFFICE $W/course"
expect_eq "course path in the seat's own store" "$(reg_value "$COURSE_KEY" CoursePath)" ""

echo "== a new student through the dialogs, with a password"
start_workshop
keys_to 'Corvantis Tutor' Return                     # the greeting
type_to 'New Student' 'Grace Hopper' || exit 1
xdotool key --clearmodifiers Tab Return             # Tab proposes first name, ID and directory
wait_gone 'New Student'
# At a centre every student has a password: asked before anything is made.
type_to 'Set Password' "$PASSWORD" || exit 1
xdotool key --clearmodifiers Tab
xdotool type --delay 40 "$PASSWORD"
xdotool key --clearmodifiers Return
wait_gone 'Set Password'
keys_to 'Corvantis Tutor' Escape                    # no tutorial
wait_window "$BAR" 20 >/dev/null || exit 1
JOURNAL_SCHEMA=$(on_server "select schema_name from information_schema.schemata where schema_name like 'journal%'")
[ "$(wc -w <<<"$JOURNAL_SCHEMA")" = 1 ] || fail "expected one journal on the server, found: '$JOURNAL_SCHEMA'"
# The roster is read as the seat's login as need be; the journal and the sign-in lock are
# held as the student's own.
expect_eq "the seat holds the journal as the student's own login" \
  "$(on_server "select string_agg(distinct usename, ' ' order by usename) from pg_stat_activity
                where datname = '$CENTRE_DB' and pid <> pg_backend_pid()")" "$JOURNAL_SCHEMA"
expect_eq "no password or hash of it in the journal" "$(on_server "select coalesce(Password, '') from $JOURNAL_SCHEMA.Student")" ""
expect_eq "the student's own login, a member of the students' role" \
  "$(on_server "select pg_has_role('$JOURNAL_SCHEMA', '$STUDENTS', 'member')")" t
expect_eq "centre's roster" "$(on_server "select StudentID || '|' || Name || '|' || Path from centre.Students")" \
  "Grace|Grace Hopper|$STUDENT_DIR"
[ -e "$STUDENT_DIR/Journal.mdb" ] && fail "a journal file was made at the seat: $STUDENT_DIR/Journal.mdb"
expect_eq "journal's student" "$(on_server "select StudentID || '|' || Name from $JOURNAL_SCHEMA.Student")" "Grace|Grace Hopper"

echo "== closed and started again: the same student signs in, the server refusing a wrong password first"
close_bar
wait_exit 20
start_workshop
keys_to 'Corvantis Tutor' Return                     # the greeting, now without set-up
PROMPT=$(wait_window '^Corvantis Workshop$' 20) || exit 1
front "$PROMPT"
xdotool type --delay 40 'wrong1'
xdotool key --clearmodifiers Return
# Refused by the server: the workshop asks again, in a prompt of its own.
deadline=$((SECONDS + 30))
AGAIN=$PROMPT
while [ "$AGAIN" = "$PROMPT" ] && [ $SECONDS -lt $deadline ]; do
  AGAIN=$(xdotool search --onlyvisible --name '^Corvantis Workshop$' 2>/dev/null | tail -n 1)
  [ -z "$AGAIN" ] && AGAIN=$PROMPT
  sleep 0.2
done
[ "$AGAIN" != "$PROMPT" ] || fail "no second password prompt after a wrong password"
front "$AGAIN"
xdotool type --delay 40 "$PASSWORD"
xdotool key --clearmodifiers Return
wait_gone '^Corvantis Workshop$' 20
keys_to 'Corvantis Tutor' Escape                    # no operational brush-up
wait_window "$BAR" 20 >/dev/null || exit 1
xdotool search --onlyvisible --name 'New Student|Login' >/dev/null 2>&1 && fail "asked for a student again in single-user mode"

echo "== the first task: pretest, lab in Mousepad, post-test, results"
click_bar_button 0                                   # Start Tutor
answer_pretest File
LAB=$STUDENT_DIR/Task001/note.txt
wait_window 'note.txt - Mousepad' 30 >/dev/null || exit 1
cmp -s "$LAB" "$SRC/courses/office-basics/labs/add-a-line/note.txt" || fail "the lab's datafile was not copied to $LAB"
# Line 5 selected from its start to its end and typed over with the right text.
keys_to 'note.txt - Mousepad' ctrl+Home Down Down Down Down shift+End
type_to 'note.txt - Mousepad' 'The key is under the blue flowerpot.' || exit 1
click_bar_button 2                                   # Mark As Done
wait_gone 'note.txt - Mousepad' 20
answer_posttest File
expect_eq "task 100 on the server (done, score, checks passed)" \
  "$(on_server "select t.Done, t.Score, r.Passed from $JOURNAL_SCHEMA.Task t join $JOURNAL_SCHEMA.LabCheckRun r on r.TaskID = t.ID where t.ID = 100")" \
  "-1 100 -1"

echo "== the workshop closes with everything it started"
close_and_check_nothing_left

echo "== the server's journal taken out to a file: every answer and roll-up as kept"
JOURNAL=$W/journal-out.mdb
# Not with the seat's login: it reads no journal.
"$BIN/cvcourse" journal-out "$STUDENT_DIR" "$W/stolen.mdb" >>"$W/app.log" 2>&1 && fail "the seat's login took a journal out"
said=$(CORVANTIS_CENTRE=$ADMIN "$BIN/cvcourse" journal-out "$STUDENT_DIR" "$JOURNAL" 2>&1) || fail "cvcourse journal-out failed: $said"
# It names whose journal it wrote, and the schema it came from.
case $said in
"wrote the journal of "*" (journal_"*" on the training centre's server), to $JOURNAL") ;;
*) fail "journal-out said: $said" ;;
esac
check_task_done_as_answered 100 10 1 File
echo "PASS"
