#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>

// The two icon sets every course tree draws from, made once per run. Set 0 ("View
// Images") shows an object's state and type; set 1 ("Edit Images") adds a check box
// for its syllabus coverage. Index 0 of each set is the empty image, so the routines'
// 1-based indices address the list directly.
class MapImages {
public:
    static constexpr int ViewSet = 0;
    static constexpr int EditSet = 1;

    static const QList<QPixmap>& Set(int set);
    static QSize IconSize(int set);
    static int Count(int set) { return int(Set(set).size()) - 1; }
};
