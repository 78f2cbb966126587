#pragma once

#include <QString>

// The help viewer program for documents in windows of their own, and the workshop's own
// help, both in the program directory.
QString HelpViewerProgram();
QString HelpUserGuide();

// The window class by which the workshop knows the viewer's document windows.
inline constexpr char kHelpDocumentClass[] = "MS_WINDOC";

// Opens `sFile` in a document window of its own, at topic `lContextID` (0: its contents),
// and waits for that window. False when the viewer could not be started.
bool HelpOpenWindow(const QString& sFile, int lContextID = 0);
