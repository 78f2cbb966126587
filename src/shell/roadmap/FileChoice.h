#pragma once

#include <QString>

// File prompts of the syllabus and path windows, as functions the windows can be handed
// in tests. Both go through the program's file dialog (core/Dialogs.h). Filters come as
// the program writes them: "|"-separated pairs of description and pattern; the second
// pair is preselected.

// Asks for a file to open (`save` false) or to save; true with `file` set to the
// chosen path. `file` comes in as the proposed name, `directory` is where to start.
bool ShellChooseFile(bool save, const QString& title, const QString& filter, QString& file, const QString& directory);
// Asks for a file in the dialog titled "Browse"; true with `directory` set to the
// directory of the chosen file.
bool ShellBrowse(const QString& file, QString& directory, const QString& filter);
