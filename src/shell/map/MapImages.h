#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QFont;

// The two picture sets every course tree draws from. Set 0 ("View Images") shows an
// object's state and type; set 1 ("Edit Images") adds a check box for its syllabus
// coverage. Index 0 of each set is the empty picture, so the routines' 1-based indices
// address a set directly. The pictures are designed 13 pixels tall and drawn at any
// height and pixel ratio, so that they grow with the text and stay sharp.
class MapImages {
public:
    static constexpr int ViewSet = 0;
    static constexpr int EditSet = 1;
    static constexpr int DesignHeight = 13;

    // Picture `index` of `set`, `height` logical pixels tall, for a screen of `pixelRatio`.
    static QPixmap Picture(int set, int index, int height = DesignHeight, qreal pixelRatio = 1.0);
    // The same as an icon that is sharp on the screen of `pixelRatio` and on common others.
    static QIcon Icon(int set, int index, int height, qreal pixelRatio);
    // The height of the pictures beside text of `font`.
    static int HeightFor(const QFont& font);
    static QSize IconSize(int set, int height = DesignHeight);
    static int Count(int set);
};
