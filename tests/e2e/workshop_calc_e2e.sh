#!/bin/bash
# A spreadsheet task through the built workshop, driven with simulated input on the X
# display the caller provides (run-under-xvfb.sh, or run-under-wayland.sh mutter for
# XWayland): a new student who works behind the backdrop is handed a syllabus of one
# LibreOffice Calc task, answers its pretest, fills in the row in Calc on the lab
# profile (Minimize All putting Calc and the backdrop away with the bar first), marks it
# done, answers the post-test, and the journal keeps it all; closing the workshop ends
# Calc and the backdrop with it.
# Usage: workshop_calc_e2e.sh BIN_DIR SOURCE_DIR
set -u
BIN=$1
SRC=$2
. "$(dirname "$0")/e2e-common.sh"

STUDENT_DIR=$HOME/Corvantis/Ada/OFFICE
JOURNAL=$STUDENT_DIR/Journal.mdb
CALC='budget.fods - LibreOffice Calc'

# Sends key $2 to the tutor's message titled $1 and waits until that very window has
# gone, since the next message may carry the same title.
dismiss() {
  local id; id=$(wait_window "$1") || exit 1
  front "$id"
  xdotool key --clearmodifiers "$2"
  local deadline=$((SECONDS + 15))
  while xdotool getwindowname "$id" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "window /$1/ did not close"
    sleep 0.2
  done
}

backdrops() { xdotool search --class '^CVBackDrop$' 2>/dev/null; }

echo "== compile and register the sample course; a new student"
compile_course
create_student 'Ada Lovelace'
close_bar
wait_exit 20
# The course's students start without the backdrop: the first run stopped it at the login.
expect_eq "backdrop after the first run" "$(reg_value "$COURSE_KEY" Backdrop)" "False"

echo "== handed a syllabus of the Calc task, with the backdrop wanted"
# As a teacher prepares a student's journal: a syllabus holding task 300 made current,
# and the student's Use Backdrop preference on.
q "insert into Syllabus (ID, Name) select coalesce(max(ID), 0) + 1, 'Spreadsheet practice' from Syllabus;
   insert into ToDo (SyllabusID, ObjType, ObjID, Number) select max(ID), 4, 300, 1 from Syllabus;
   update Student set SyllabusID = (select max(ID) from Syllabus), UseBackdrop = -1;" ||
  fail "could not prepare the journal"
start_workshop
dismiss 'Corvantis Tutor' Return                     # the greeting
dismiss 'Corvantis Tutor' Escape                     # no operational brush-up
wait_window "$BAR" 20 >/dev/null || exit 1
deadline=$((SECONDS + 15))
until [ -n "$(backdrops)" ]; do
  [ $SECONDS -lt $deadline ] || fail "no backdrop window while the student wants one"
  sleep 0.2
done
shot backdrop

echo "== the Calc task: pretest, lab in LibreOffice Calc, post-test, results"
click_bar_button 0                                   # Start Tutor
answer_pretest Shift
CALC_WINDOW=$(wait_window "$CALC" 60) || exit 1
check_bar_above "$CALC_WINDOW"
# shellcheck disable=SC2046
minimize_all_and_back "$CALC_WINDOW" $(backdrops)
# The lab runs in the student's directory of the task, named like the course's.
LAB=$STUDENT_DIR/$(q "select TaskFile from Task where ID = 300" | cut -d/ -f1)/budget.fods
cmp -s "$LAB" "$SRC/courses/office-basics/labs/fill-in-a-row/budget.fods" ||
  fail "the lab's datafile was not copied to $LAB"
[ -d "$STUDENT_DIR/.office-lab-profile/user" ] || fail "LibreOffice did not run on the lab profile"
# Row 5 is the first empty one: Phone in A5, 20 in B5.
keys_to "$CALC" ctrl+Home Down Down Down Down
type_to "$CALC" Phone || exit 1
xdotool key --clearmodifiers Tab
xdotool type --delay 40 20
xdotool key --clearmodifiers Return
shot lab
click_bar_button 2                                   # Mark As Done
wait_gone 'LibreOffice Calc' 30
# Calc writes the whole file anew: the row is read back from the table, a row a line.
row5=$(tr -d '\n' <"$LAB" | sed 's|</table:table-row>|&\n|g' | grep -o '<table:table-row[^>]*>.*' | sed -n 5p |
  sed -e 's|<[^>]*>| |g' -e 's/  */ /g' -e 's/^ //' -e 's/ $//')
expect_eq "row 5 of the saved sheet" "$row5" "Phone 20"
answer_posttest Shift

check_task_done_as_answered 300 30 3 Shift
expect_eq "tasks done elsewhere" "$(q "select count(*) from Task where Done <> 0 and ID <> 300")" "0"

echo "== the workshop closes with everything it started"
close_and_check_nothing_left
[ -z "$(backdrops)" ] || fail "the backdrop outlived the workshop"
expect_eq "backdrop remembered" "$(reg_value "$COURSE_KEY" Backdrop)" "True"
echo "PASS"
