#pragma once

#include <QIcon>

// The tool buttons' pictures, drawn at run time so that they follow the screen's scale.
class QColor;

namespace AppBarPictures {
// Drawn in a shade that stands out from `ground`, the buttons' colour.
QIcon Menu(const QColor& ground);
QIcon StartTutor();
// "Mark As Done" has a picture for each state: picture 1 enabled, picture 2 disabled.
QIcon MarkDone(bool enabled);
QIcon MarkSkipped();
QIcon StopTutor();
} // namespace AppBarPictures
