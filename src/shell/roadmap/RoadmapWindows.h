#pragma once

class QWidget;
class Syllabus;

// What the Control Center's menu and the syllabus dialog open: the roadmap, the
// syllabus dialog and the preferences. Each shows nothing when no course is loaded.

// Opens the roadmap in `mode` (1 browse, 2 edit `syllabus`, 3 view `syllabus`, 4 reset)
// and gives true when it closed with OK or Done. The roadmap is one window: asking for
// browse mode while it browses brings it to the front; any other mode closes the
// browsing roadmap first.
bool ShellShowRoadmap(int mode, bool modal, Syllabus* syllabus = nullptr, QWidget* parent = nullptr);
// The syllabus dialog, modal.
void ShellShowSyllabusDialog(QWidget* parent = nullptr);
// The preferences dialog, modal; true after OK.
bool ShellShowPreferences(QWidget* parent = nullptr);
