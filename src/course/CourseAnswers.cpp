#include "course/Course.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "course/Calibration.h"
#include "course/Task.h"
#include "students/StartupTutor.h"
#include "students/Student.h"

#include <QDir>
#include <QSet>

Recordset* Course::AnswerCursor(bool bPreTest)
{
    // Cursors of a journal closed since are of no use; open them again on this one.
    if (m_answersDb != m_db.get()) {
        m_answers.reset();
        m_preAnswers.reset();
        m_answersDb = m_db.get();
    }
    std::unique_ptr<Recordset>& cursor = bPreTest ? m_preAnswers : m_answers;
    if (!cursor
        && !DBOpenRecordset(m_db.get(), bPreTest ? QStringLiteral("PreAnswers") : QStringLiteral("Answers"), cursor,
                            QStringLiteral("ID")))
        return nullptr;
    return cursor.get();
}

bool Course::RecordAnswer(qint32 lTaskID, qint32 lQuestionID, qint16 iAnswer, const QString& sAnswer, bool bPreTest,
                          bool bCorrect, bool bSure, bool bSkip)
{
    // One statement: stored whole or not at all, and stored again after a lost connection.
    return DBRunAgainAfterLoss(m_db.get(), [&] {
        return StoreAnswer(lTaskID, lQuestionID, iAnswer, sAnswer, bPreTest, bCorrect, bSure, bSkip,
                           bSure ? CONFIDENCE_SURE : CONFIDENCE_UNSURE);
    });
}

bool Course::StoreAnswer(qint32 lTaskID, qint32 lQuestionID, qint16 iAnswer, const QString& sAnswer, bool bPreTest,
                         bool bCorrect, bool bSure, bool bSkip, qint16 confidence)
{
    Recordset* row = AnswerCursor(bPreTest);
    if (!row)
        return false;
    if (!row->seek(QStringLiteral("="), lQuestionID)) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    const bool isNew = row->noMatch();
    if (!(isNew ? row->addNew() : row->edit())) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    RowEdit pendingEdit(row);
    if (isNew) {
        DBSetLong(row, QStringLiteral("ID"), lQuestionID);
        DBSetLong(row, QStringLiteral("TaskID"), lTaskID);
    }
    if (bSkip) {
        // A question answered once stays answered; only an unanswered one is marked skipped.
        if (!DBGetBool(row, QStringLiteral("Answered"))) {
            DBSetBool(row, QStringLiteral("Answered"), true);
            DBSetBool(row, QStringLiteral("Skipped"), true);
        }
    } else {
        DBSetBool(row, QStringLiteral("Answered"), true);
        DBSetBool(row, QStringLiteral("Skipped"), false);
        DBSetBool(row, QStringLiteral("Correct"), bCorrect);
        // Being sure of a wrong answer earns nothing.
        DBSetBool(row, QStringLiteral("Sure"), bSure && bCorrect);
        DBSetLong(row, QStringLiteral("Confidence"), confidence);
        DBSetLong(row, QStringLiteral("AnswerInt"), iAnswer);
        DBSetText(row, QStringLiteral("AnswerText"), sAnswer);
    }
    if (!row->update()) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    return true;
}

bool Course::TestOutOfTask(Task* task)
{
    // The copied answers and the completion belong together: either both or neither.
    return RunAsUnit([&] {
        std::unique_ptr<Recordset> rs;
        if (!DBOpenRecordset(m_db.get(), QStringLiteral("SELECT * FROM PreAnswers WHERE TaskID = ?1"), rs, {}, {task->ID}))
            return false;
        for (; !rs->eof(); rs->moveNext()) {
            Recordset* pre = rs.get();
            // The confidence goes over as the student chose it: Sure alone cannot tell a
            // sure wrong answer from an unsure one, and an older answer stays unrecorded.
            if (!StoreAnswer(task->ID, DBGetLong(pre, QStringLiteral("ID")),
                             qint16(DBGetLong(pre, QStringLiteral("AnswerInt"))), DBGetText(pre, QStringLiteral("AnswerText")),
                             false, DBGetBool(pre, QStringLiteral("Correct")), DBGetBool(pre, QStringLiteral("Sure")),
                             DBGetBool(pre, QStringLiteral("Skipped")), qint16(DBGetLong(pre, QStringLiteral("Confidence")))))
                return false;
        }
        rs.reset();
        return UpdateTaskRow(task, true, false, true, true, true, true);
    });
}

bool Course::Reset(const QList<CourseObject*>& list, const QList<Labfile*>& labfiles, bool bDone, bool bAnswers, bool bFiles)
{
    // A running session walks these tasks and holds their lab files open.
    if (!StartupConfirmStopTutor())
        return false;
    // The task directories the student has, read once: one look on disk per task would
    // cost more than the rest of a large reset.
    QSet<QString> labDirs;
    if (bFiles) {
        const QStringList names = QDir(Student::Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        labDirs = QSet<QString>(names.cbegin(), names.cend());
    }
    for (CourseObject* object : list) {
        const bool reset = RunAsUnit([&] {
            if (!ResetObject(object, bDone, bAnswers, bFiles, labDirs))
                return false;
            const qint16 type = object->ObjType();
            if ((bDone || bAnswers) && type >= OBJ_COURSE && type <= OBJ_TASK) {
                for (TreeObject* parent = static_cast<TreeObject*>(object)->Parent(); parent; parent = parent->Parent()) {
                    if (!UpdateParent(parent))
                        return false;
                }
            }
            return true;
        });
        if (!reset)
            return false;
    }
    for (Labfile* labfile : labfiles) {
        if (labfile->ToDo != 0)
            RestoreFile(labfile->task, labfile->datafile);
    }
    return true;
}

bool Course::ResetObject(CourseObject* object, bool bDone, bool bAnswers, bool bFiles, const QSet<QString>& labDirs,
                         bool answersCleared)
{
    const qint16 type = object->ObjType();
    if (type == OBJ_TASK) {
        auto* task = static_cast<Task*>(object);
        if (bAnswers && !answersCleared
            && (!DBExecute(m_db.get(), QStringLiteral("DELETE FROM Answers WHERE TaskID = ?1"), {task->ID})
                || !DBExecute(m_db.get(), QStringLiteral("DELETE FROM PreAnswers WHERE TaskID = ?1"), {task->ID})))
            return false;
        if ((bDone || bAnswers) && !UpdateTaskRow(task, false, false, bDone, bAnswers, false, false, bAnswers))
            return false;
        if (bFiles) {
            // Without the task's lab directory the student has no copy to put back.
            const bool hasCopies = labDirs.contains(TaskDir(task->ID));
            for (Datafile* datafile : task->Datafiles) {
                Labfile* labfile = nullptr;
                bool restore = hasCopies;
                if (GetLabfile(task, datafile, labfile)) {
                    // Cleared so that the ticked labfiles restored after the items skip it.
                    RememberLabfile(labfile);
                    restore = restore && labfile->ToDo != 0;
                    labfile->ToDo = 0;
                }
                if (restore)
                    AfterCommit([this, task, datafile] { RestoreFile(task, datafile); });
            }
        }
        return true;
    }
    if (type < OBJ_COURSE || type > OBJ_SKILL)
        return true;
    auto* parent = static_cast<TreeObject*>(object);
    // A skill's tasks are its rows of Task: their answers go in one statement per table,
    // not two per task (on a centre's server each is a round trip).
    if (bAnswers && !answersCleared && type == OBJ_SKILL) {
        if (!DBExecute(m_db.get(), QStringLiteral("DELETE FROM Answers WHERE TaskID IN (SELECT ID FROM Task WHERE ParentID = ?1)"),
                       {parent->ID})
            || !DBExecute(m_db.get(),
                          QStringLiteral("DELETE FROM PreAnswers WHERE TaskID IN (SELECT ID FROM Task WHERE ParentID = ?1)"),
                          {parent->ID}))
            return false;
        answersCleared = true;
    }
    const QList<TreeObject*> children = parent->Children().items();
    for (TreeObject* child : children) {
        if (!ResetObject(child, bDone, bAnswers, bFiles, labDirs, answersCleared))
            return false;
    }
    return !(bDone || bAnswers) || UpdateParent(parent);
}

bool Course::RestoreFile(Task* task, Datafile* datafile)
{
    const QString taskDir = TaskDir(task->ID);
    if (taskDir.isEmpty())
        return true;
    const QString labCopy = UtilsJoinPath(Student::Path(), taskDir) + QLatin1Char('/') + datafile->File;
    // Only a copy the student already has is put back; the next lab makes a missing one.
    if (UtilsFileExists(labCopy))
        datafile->RestoreFile(task->ID);
    return true;
}
