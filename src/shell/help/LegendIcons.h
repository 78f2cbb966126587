#pragma once

#include <QPixmap>

// The pictures of the course trees' state icons, drawn at `scale` times their size in
// the trees. A view icon (26 x 13) shows the state mark of `done` (0 not done, 1 done
// with a passing score, 2 done below it, 3 skipped) on its left and the type letter of
// `objType` (1 course ... 4 task, 5 labfile, 6 workbook) on its right; an edit icon
// (39 x 13) puts the check box of `toDo` (0 empty, 1 crossed, 2 partly) before it.
QPixmap LegendViewIcon(int objType, int done, int scale = 2);
QPixmap LegendEditIcon(int objType, int done, int toDo, int scale = 2);
// The check box alone (13 x 13).
QPixmap LegendCheckBox(int toDo, int scale = 2);
