#pragma once

class QtScreen;
class SoundPlayer;

// Registers the windows of the dialog kinds the logic asks for through the screen: the
// assistant, the request box, progress, Locate File, Ask, Reset Options, the file
// dialogs, the three question windows, the progress report and the failed lab checks. `sound` plays the
// assistant's voice (nullptr: the desktop's sound output); the caller keeps it.
void ShellRegisterGeneralDialogs(QtScreen& screen, SoundPlayer* sound = nullptr);

// The menu's "Progress Report...": the report on the current course, modal.
void ShellShowProgressReport();
