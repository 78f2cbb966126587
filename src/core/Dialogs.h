#pragma once

#include <QList>
#include <QString>

// The dialogs that the logic opens, each reached through the screen seam as one prompt
// kind with its inputs and outputs. The windows themselves belong to the shell.

inline const QString kLocateDialog = QStringLiteral("DBLocate");
inline const QString kAskDialog = QStringLiteral("DBAsk");
inline const QString kProgressDialog = QStringLiteral("DBProgress");
inline const QString kResetOptionsDialog = QStringLiteral("DBResetOptions");
inline const QString kRequestDialog = QStringLiteral("DBRequest");
inline const QString kFileDialog = QStringLiteral("FileDialog");

constexpr int FILE_DIALOG_OPEN = 1;
constexpr int FILE_DIALOG_SAVE = 2;

// Locate File: asks where `file` (described by `description`) is. True on OK, with
// `location` set to the directory entered.
bool DialogsLocate(QString& location, const QString& file, const QString& description, int helpContext = 0);
// The prompt the Locate File dialog shows for a location and a description. A location
// on a CD-ROM file system asks for the course's CD in that drive, the drive being named
// by its mount point.
QString DialogsLocatePrompt(const QString& location, const QString& description);
// The filter of the Locate File dialog's file browser for `file`: all files, then the
// kind that the file's extension names (the second one is preselected).
QString DialogsLocateFilter(const QString& file);

// The program's own message box: `prompt` under `title` (empty: the application title)
// with the buttons of `buttons` (the message box sets 0-5, 8 and 9; +256 and +512 move
// the default). The pressed button's type, 2 when the window was closed otherwise.
// `flag` travels with the request; the window does not read it.
int DialogsRequest(const QString& prompt, int buttons, bool flag = false, const QString& title = {});
// DialogsRequest with the OK button alone.
void DialogsMessage(const QString& prompt, bool flag = false, const QString& title = {});
// The request window's buttons, left to right, by type: 1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 Recycle Bin, 9 Delete, 10 Leave.
QList<int> DialogsRequestButtons(int buttons);
// The position (from 0) of the default button among DialogsRequestButtons(buttons).
int DialogsRequestDefault(int buttons);
QString DialogsRequestCaption(int type);

// Asks for one line of text. True on OK, with `text` set to the entry.
bool DialogsAsk(const QString& title, const QString& prompt, int maxLength, bool masked, QString& text);

// The progress window of long operations; the bar never moves back nor past 100.
void DialogsProgressShow(const QString& title);
void DialogsProgressStep(const QString& text, int percent);
// Shows `text` at 100 % for `milliseconds`, then closes the window.
void DialogsProgressClose(const QString& text, int milliseconds);

// The desktop's file dialog for opening (FILE_DIALOG_OPEN, the file must exist) or saving
// (FILE_DIALOG_SAVE). `filter` is pairs of description and pattern separated by "|", the
// entry `filterIndex` (from 1) preselected; `fileName` is proposed in `directory`. True
// when a file was chosen: `fileName` is then the chosen file's path and `directory` its
// directory. Cancelling gives false without a message.
bool DialogsFileDialog(int action, const QString& title, const QString& filter, int filterIndex, QString& fileName,
                       QString& directory);
bool DialogsOpenFile(const QString& title, const QString& filter, int filterIndex, QString& fileName, QString& directory);
bool DialogsSaveFile(const QString& title, const QString& filter, int filterIndex, QString& fileName, QString& directory);
// Opens the dialog titled "Browse" with the second filter preselected; on a choice
// `directory` becomes the chosen file's directory.
bool DialogsBrowse(QString& fileName, QString& directory, const QString& filter);

// Reset Options: which parts of progress a reset takes back. The flags change only on OK.
bool DialogsResetOptions(bool& done, bool& answers, bool& files);
