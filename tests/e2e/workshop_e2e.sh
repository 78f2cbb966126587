#!/bin/bash
# A new student's road through the built workshop, driven with simulated input on the
# X display the caller provides (run-under-xvfb.sh, or run-under-wayland.sh mutter for
# XWayland): compile and register the sample course, create a student through the
# dialogs (the bar in the bottom right corner), log in again after a restart, take the
# first task's pretest, lab (the bar above it, everything put away by Minimize All and
# back; done wrong first: its checks keep it open) and post-test, and read what the
# journal kept.
# Usage: workshop_e2e.sh BIN_DIR SOURCE_DIR
set -u
BIN=$1
SRC=$2
. "$(dirname "$0")/e2e-common.sh"

ROSTER_KEY='HKEY_LOCAL_MACHINE\Software\ZKM\Corvantis\Students\OFFICE\Grace'
STUDENT_DIR=$HOME/Corvantis/Grace/OFFICE
JOURNAL=$STUDENT_DIR/Journal.mdb

echo "== compile and register the sample course"
compile_course

echo "== a new student through the dialogs"
create_student 'Grace Hopper'
shot control-center
expect_eq "roster name" "$(reg_value "$ROSTER_KEY" Name)" "Grace Hopper"
expect_eq "roster directory" "$(reg_value "$ROSTER_KEY" Path)" "$STUDENT_DIR"
expect_eq "last student" "$(reg_value "$COURSE_KEY" LastStudentID)" "Grace"
[ -f "$JOURNAL" ] || fail "no journal at $JOURNAL"
expect_eq "journal's student" "$(sqlite3 "$JOURNAL" "select StudentID || '|' || Name || '|' || FirstName from Student")" \
  "Grace|Grace Hopper|Grace"

echo "== closed and started again: the same student, single-user"
restart_as_the_same_student
# The bar's place was kept for the student when the first run closed.
[ -n "$(sqlite3 "$JOURNAL" "select AppBar from Student where StudentID = 'Grace'")" ] ||
  fail "the student's bar position was not kept"


echo "== the first task: pretest, lab in Mousepad, post-test, results"
click_bar_button 0                                   # Start Tutor
answer_pretest File
LAB=$STUDENT_DIR/Task001/note.txt
MOUSEPAD=$(wait_window 'note.txt - Mousepad' 30) || exit 1
check_bar_above "$MOUSEPAD"
minimize_all_and_back "$MOUSEPAD"
cmp -s "$LAB" "$SRC/courses/office-basics/labs/add-a-line/note.txt" || fail "the lab's datafile was not copied to $LAB"
keys_to 'note.txt - Mousepad' ctrl+End
# Wrong first: the lab's checks list what is not right, and the lab stays open.
type_to 'note.txt - Mousepad' $'The key is under the doormat.\n' || exit 1
click_bar_button 2                                   # Mark As Done
wait_window 'Check Your Work' 20 >/dev/null || exit 1
shot lab-checks
xdotool search --onlyvisible --name 'note.txt - Mousepad' >/dev/null 2>&1 ||
  fail "Mousepad was closed although the lab's checks failed"
expect_eq "first check run (passed/checks)" "$(q "select Passed || '/' || Checks from LabCheckRun where TaskID = 100")" "0/2"
keys_to 'Check Your Work' Return                     # Back to the Lab, the default
wait_gone 'Check Your Work' 10
expect_eq "task 100 done after failed checks" "$(q "select Done from Task where ID = 100")" "0"
# Put right: line 5, the wrong one, selected from its start to its end and typed over.
keys_to 'note.txt - Mousepad' ctrl+Home Down Down Down Down shift+End
type_to 'note.txt - Mousepad' 'The key is under the blue flowerpot.' || exit 1
shot lab
click_bar_button 2                                   # Mark As Done
wait_gone 'note.txt - Mousepad' 20
expect_eq "check runs (passed/checks)" \
  "$(q "select group_concat(r, ' ') from (select Passed || '/' || Checks as r from LabCheckRun where TaskID = 100 order by rowid)")" \
  "0/2 -1/2"
# Mousepad may end the file with a newline of its own: trailing newlines do not count.
[ "$(cat "$LAB")" = "$(cat "$SRC/courses/office-basics/answers/add-a-line/note.txt")" ] ||
  fail "the lab was not saved as typed: $(od -c "$LAB" | tail -n 3)"
answer_posttest File

check_task_done_as_answered 100 10 1 File

echo "== the workshop closes with everything it started"
close_and_check_nothing_left
echo "PASS"
