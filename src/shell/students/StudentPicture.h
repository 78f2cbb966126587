#pragma once

#include <QPixmap>

// The picture of the login and new-student dialogs: a student at a desk, drawn at
// `width` by `height` pixels so that it needs no image file.
QPixmap StudentPicture(int width, int height);
