#pragma once

#include <QString>

// The dialogs that the logic opens, each reached through the screen seam as one prompt
// kind with its inputs and outputs. The windows themselves belong to the shell.

inline const QString kLocateDialog = QStringLiteral("DBLocate");
inline const QString kAskDialog = QStringLiteral("DBAsk");
inline const QString kProgressDialog = QStringLiteral("DBProgress");
inline const QString kResetOptionsDialog = QStringLiteral("DBResetOptions");

// Locate File: asks where `file` (described by `description`) is. True on OK, with
// `location` set to the directory entered.
bool DialogsLocate(QString& location, const QString& file, const QString& description, int helpContext = 0);
// The prompt the Locate File dialog shows for a location and a description.
QString DialogsLocatePrompt(const QString& location, const QString& description);

// Asks for one line of text. True on OK, with `text` set to the entry.
bool DialogsAsk(const QString& title, const QString& prompt, int maxLength, bool masked, QString& text);

// The progress window of long operations; the bar never moves back nor past 100.
void DialogsProgressShow(const QString& title);
void DialogsProgressStep(const QString& text, int percent);
// Shows `text` at 100 % for `milliseconds`, then closes the window.
void DialogsProgressClose(const QString& text, int milliseconds);

// Reset Options: which parts of progress a reset takes back. The flags change only on OK.
bool DialogsResetOptions(bool& done, bool& answers, bool& files);
