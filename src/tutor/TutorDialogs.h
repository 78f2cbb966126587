#pragma once

#include <QString>

class TreeObject;

inline const QString kTrueFalseDialog = QStringLiteral("DBTrueFalse");
inline const QString kMultiChoiceDialog = QStringLiteral("DBMultiChoice");
inline const QString kShortAnswerDialog = QStringLiteral("DBShortAnswer");
inline const QString kProgressReportDialog = QStringLiteral("DBGraphCorrect");
inline const QString kLabChecksDialog = QStringLiteral("DBLabChecks");

// A question window as its dialog reported it: laid out and shown, the window it is,
// and whether it already closed (with its response in the question exchange).
struct QuestionWindow {
    bool shown = false;
    quint32 window = 0;
    bool closed = false;
};

// Shows the question of the question exchange in the window of its type, not modal.
QuestionWindow DialogsShowQuestion(qint16 type);
// The progress report of `object`; not modal when the tutor shows it, which then asks
// for the next step once the window has gone. True when it was shown.
bool DialogsProgressReport(TreeObject* object, bool forTutor);
// Unloads the progress report the tutor showed, without it asking for a next step.
void DialogsCloseProgressReport();
// The lab's checks that failed, by their messages, modal. True when the student marks
// the task done anyway (offered only with `mayMarkDone`); false to go back to the lab.
bool DialogsLabChecks(const QString& taskName, const QStringList& problems, bool mayMarkDone);
