#pragma once

#include <QIcon>

class QColor;

// The pictures of the roadmap's two tool buttons, drawn rather than shipped, in a shade
// that stands out from `ground` (the buttons' colour in the theme) by 3:1.
class ToolPictures {
public:
    // An asterisk: the symbol legend.
    static QIcon Asterisk(const QColor& ground);
    // A lower-case i: the info window.
    static QIcon Information(const QColor& ground);
};
