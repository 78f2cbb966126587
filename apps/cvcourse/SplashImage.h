#pragma once

#include <QString>

// Draws the splash picture a course shows while the workshop starts (the course's name
// on the workshop's colours) and writes it as a BMP file. Needs a QGuiApplication.
bool SplashImageWrite(const QString& courseName, const QString& version, const QString& path);
