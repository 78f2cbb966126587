#pragma once

#include <QIcon>

// The tool buttons' pictures, drawn at run time so that they follow the screen's scale.
class QColor;

namespace AppBarPictures {
// Each is drawn in shades that stand out from `ground`, the buttons' colour, by 3:1
// (the menu's lines as text, by 4.5:1): the theme's colour, light or dark.
QIcon Menu(const QColor& ground);
QIcon StartTutor(const QColor& ground);
// "Mark As Done" has a picture for each state: picture 1 enabled, picture 2 disabled.
QIcon MarkDone(bool enabled, const QColor& ground);
QIcon MarkSkipped(const QColor& ground);
QIcon StopTutor(const QColor& ground);
} // namespace AppBarPictures
