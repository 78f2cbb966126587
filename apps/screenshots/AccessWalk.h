#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a student who works by keyboard alone, or listens through a screen reader, meets
// in one shown and active window: each fault as a line of text, none when it is sound.
// `firstFocus` is the object name of the control the window should start on ("" for a
// window that takes no focus).
QStringList AccessFaults(QWidget* window, const QString& firstFocus);

// The control a scene's window should start on, from the table of every scene; false
// for a scene that the table does not know.
bool ExpectedFirstFocus(const QString& scene, QString& objectName);
