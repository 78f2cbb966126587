/*
 * Hands the file prompts of the syllabus and path windows on to core/Dialogs; the start directory
 * and the browsed file go in as local copies, so any change the dialogs make to them stays here.
 */
#include "shell/roadmap/FileChoice.h"

#include "core/Dialogs.h"

bool ShellChooseFile(bool save, const QString& title, const QString& filter, QString& file, const QString& directory)
{
    QString start = directory;
    return save ? DialogsSaveFile(title, filter, 2, file, start) : DialogsOpenFile(title, filter, 2, file, start);
}

bool ShellBrowse(const QString& file, QString& directory, const QString& filter)
{
    QString chosen = file;
    return DialogsBrowse(chosen, directory, filter);
}
