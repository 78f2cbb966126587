#pragma once

#include <QIcon>

// The pictures of the roadmap's two tool buttons, drawn rather than shipped.
class ToolPictures {
public:
    // An asterisk: the symbol legend.
    static QIcon Asterisk();
    // A lower-case i: the info window.
    static QIcon Information();
};
