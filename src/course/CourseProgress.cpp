/*
 * Writes progress to the journal in units. `RunAsUnit` wraps work in one transaction while the
 * work records the in-memory state it changes; on failure the transaction is abandoned and that
 * state is put back. Actions queued with `AfterCommit` wait for a successful commit.
 * `UpdateTaskRow` writes a task's done flags and its answer tallies from `TallyAnswers`, then
 * `UpdateParent` rolls the children's sums up one level at a time to the course. `GetResults`
 * reads one level's stored figures without changing anything.
 */
#include "course/Course.h"

#include "core/Clock.h"
#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/db/RowReader.h"
#include "course/PendingRequest.h"
#include "course/Task.h"
#include "students/StartupPercent.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

// Indexed by type minus one: OBJ_COURSE (1) gives "Course" and OBJ_TASK (4) gives "Task"; callers
// keep the type within 1 to 4.
const char* const kLevelTables[] = {"Course", "Goal", "Skill", "Task"};

QString levelTable(qint16 objType)
{
    return QString::fromLatin1(kLevelTables[objType - 1]);
}

QString displayDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("MM/dd/yy"));
}

} // namespace

// What one unit of progress work may change outside the journal, as it was before.
struct Course::ProgressUnit {
    // One object's fields as they were before the unit first touched it.
    struct ObjectState {
        TreeObject* object;
        bool done;
        QString doneDate;
        qint16 score;
        qint16 tasksDone;
        bool skipped;
    };

    PendingRequestState pending;
    std::vector<ObjectState> objects;
    // The objects of `objects`, so that remembering stays cheap in a reset of thousands.
    QSet<const TreeObject*> remembered;
    std::vector<std::pair<Labfile*, qint16>> labfiles;
    std::vector<std::function<void()>> afterCommit;

    void restore()
    {
        // Newest first, so an object remembered twice ends as it was first seen.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            it->object->InitDone(it->done, it->doneDate);
            it->object->Score = it->score;
            it->object->SetTasksDone(it->tasksDone);
            if (it->object->ObjType() == OBJ_TASK)
                static_cast<Task*>(it->object)->Skipped = it->skipped;
        }
        // Newest first as well, so a labfile remembered twice ends at its earliest value.
        for (auto it = labfiles.rbegin(); it != labfiles.rend(); ++it)
            it->first->ToDo = it->second;
        // Undoes every completion posted by `SetDone` during the unit.
        PendingRequest() = pending;
    }
};

Course::RowEdit::~RowEdit()
{
    if (m_row && m_row->editing())
        m_row->cancelUpdate();
}

bool Course::RunAsUnit(const std::function<bool()>& work)
{
    // Nested work joins the running unit: no second transaction, and its false result is passed up
    // so the outer work fails and everything is restored.
    if (m_unit)
        return work();
    if (!m_db) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    // Rolled back and put back as it was, the unit is whole to do again once a lost
    // connection to the centre's server is back.
    return DBRunAgainAfterLoss(m_db.get(), [&] {
        // Made anew for each attempt, so a run again after a lost connection starts with empty
        // records.
        ProgressUnit unit;
        unit.pending = PendingRequest();
        {
            Transaction transaction(*m_db);
            if (!transaction.active()) {
                UtilsReportError(transaction.error().number);
                return false;
            }
            // Set only while the work runs, so the Remember calls and `AfterCommit` inside it
            // record into this unit.
            m_unit = &unit;
            bool ok = work();
            m_unit = nullptr;
            // A failed commit counts as failed work, so the in-memory state is put back too.
            if (ok && !transaction.commit()) {
                UtilsReportError(transaction.error().number);
                ok = false;
            }
            if (!ok) {
                unit.restore();
                return false;
            }
        }
        // Run after the transaction block closes, in the order queued; none of them runs for a
        // unit that failed.
        for (const std::function<void()>& action : unit.afterCommit)
            action();
        return true;
    });
}

void Course::RememberProgress(TreeObject* object)
{
    // Only the first sighting in a unit is kept; outside a unit nothing is recorded.
    if (!m_unit || m_unit->remembered.contains(object))
        return;
    m_unit->remembered.insert(object);
    const bool skipped = object->ObjType() == OBJ_TASK && static_cast<Task*>(object)->Skipped;
    m_unit->objects.push_back({object, object->Done(), object->DoneDate, object->Score, object->TasksDone(), skipped});
}

void Course::RememberLabfile(Labfile* labfile)
{
    // Every call is recorded, duplicates included; `restore` walks them newest first.
    if (m_unit)
        m_unit->labfiles.emplace_back(labfile, labfile->ToDo);
}

void Course::AfterCommit(std::function<void()> action)
{
    // Without a unit the action runs at once.
    if (m_unit)
        m_unit->afterCommit.push_back(std::move(action));
    else
        action();
}

bool Course::TaskDone(Task* task, bool bSkipTask)
{
    // Marks the task done (or skipped), recounts its answers and rolls up every ancestor, not as a
    // test-out.
    return UpdateTask(task, true, bSkipTask, true, true, true);
}

bool Course::UpdateTask(Task* task, bool bDone, bool bSkipTask, bool bUpdateDone, bool bUpdateTally, bool bUpdateParents)
{
    return UpdateTaskRow(task, bDone, bSkipTask, bUpdateDone, bUpdateTally, bUpdateParents, false);
}

bool Course::UpdateTaskRow(Task* task, bool bDone, bool bSkipTask, bool bUpdateDone, bool bUpdateTally, bool bUpdateParents,
                           bool bTestedOut, bool bAnswersCleared)
{
    return RunAsUnit([&] {
        Recordset* row = Level(OBJ_TASK)->cursor.get();
        if (!row) {
            UtilsReportError(Err::ObjectNotSet);
            return false;
        }
        if (!row->seek(QStringLiteral("="), task->ID)) {
            UtilsReportError(row->lastError().number);
            return false;
        }
        if (row->noMatch()) {
            UtilsDebugMessage(QStringLiteral("Unable to find task ID ") + QString::number(task->ID));
            return false;
        }
        // Remembered before anything is changed, so a failed unit restores the state read here.
        RememberProgress(task);
        // The old flags are read before the edit to decide whether an earlier completion is kept.
        const bool wasDone = DBGetBool(row, QStringLiteral("Done"));
        const bool wasSkipped = DBGetBool(row, QStringLiteral("TaskSkipped"));
        if (!row->edit()) {
            UtilsReportError(row->lastError().number);
            return false;
        }
        RowEdit pendingEdit(row);

        if (bUpdateDone) {
            // A skip always counts as done.
            if (bSkipTask)
                bDone = true;
            bool keepsRecord = false;
            if (bDone) {
                const QDateTime now = UtilsClock().now();
                DBSetDate(row, QStringLiteral("DoneDate"), now);
                task->DoneDate = displayDate(now);
                // A task the student completed keeps that record when it is skipped later.
                if (bSkipTask && wasDone && !wasSkipped) {
                    bSkipTask = false;
                    keepsRecord = true;
                }
            }
            // How the task was completed, for the teacher: a later completion, or a reset,
            // replaces a test-out.
            if (!keepsRecord)
                DBSetBool(row, QStringLiteral("TestedOut"), bTestedOut && bDone);
            DBSetBool(row, QStringLiteral("Done"), bDone);
            task->SetDone(bDone);
            DBSetBool(row, QStringLiteral("TaskSkipped"), bSkipTask);
            task->Skipped = bSkipTask;
        }

        // A skip that stands leaves the tallies as they were; one turned into a kept record above
        // is recounted.
        if (bUpdateTally && !(bUpdateDone && bSkipTask)) {
            AnswerTally pre;
            // With the answers just deleted in this unit, both queries are skipped.
            if (!bAnswersCleared && !TallyAnswers(task, pre, true))
                return false;
            DBSetLong(row, QStringLiteral("PreAnswered"), pre.answered);
            DBSetLong(row, QStringLiteral("PreCorrect"), pre.correct);
            DBSetLong(row, QStringLiteral("PreSure"), pre.sure);
            DBSetLong(row, QStringLiteral("PreSkipped"), pre.skipped);
            AnswerTally post;
            if (!bAnswersCleared && !TallyAnswers(task, post, false))
                return false;
            // The score comes from the post-test answers alone.
            const qint16 score = StartupPercent(post.answered, post.correct);
            DBSetLong(row, QStringLiteral("Answered"), post.answered);
            DBSetLong(row, QStringLiteral("Correct"), post.correct);
            DBSetLong(row, QStringLiteral("Sure"), post.sure);
            DBSetLong(row, QStringLiteral("Skipped"), post.skipped);
            DBSetLong(row, QStringLiteral("Score"), score);
            task->Score = score;
        }

        // Written before the roll-up, whose sums read this row back from the table.
        if (!row->update()) {
            UtilsReportError(row->lastError().number);
            return false;
        }
        if (bUpdateParents) {
            // Each level up sums its children, so the skill is updated before the goal and the
            // goal before the course.
            for (TreeObject* parent = task->Parent(); parent; parent = parent->Parent()) {
                if (!UpdateParent(parent))
                    return false;
            }
        }
        return true;
    });
}

bool Course::TallyAnswers(Task* task, AnswerTally& tally, bool bPreTest)
{
    // Cleared first, so a failed query leaves zero counts behind.
    tally = {};
    tally.questions = task->NumQuestions;
    RowReader sums(m_db.get(),
                   bPreTest ? QStringLiteral("SELECT SUM(Answered), SUM(Correct), SUM(Sure), SUM(Skipped) FROM PreAnswers WHERE TaskID = ?1")
                            : QStringLiteral("SELECT SUM(Answered), SUM(Correct), SUM(Sure), SUM(Skipped) FROM Answers WHERE TaskID = ?1"),
                   {task->ID});
    if (!sums.next()) {
        UtilsReportError(sums.failed() ? sums.error().number : Err::NoCurrentRecord);
        return false;
    }
    // The answer columns are flags, stored as -1: their sums are minus the counts.
    tally.answered = qint16(std::abs(sums.integer(0)));
    tally.correct = qint16(std::abs(sums.integer(1)));
    tally.sure = qint16(std::abs(sums.integer(2)));
    tally.skipped = qint16(std::abs(sums.integer(3)));
    return true;
}

bool Course::UpdateParent(TreeObject* parent)
{
    const qint16 type = parent->ObjType();
    // Only course, goal and skill have children.
    if (type < OBJ_COURSE || type > OBJ_SKILL) {
        UtilsDebugMessage(QStringLiteral("Object type has no children: %1").arg(type));
        return false;
    }
    QString sql = QStringLiteral(
        "SELECT SUM(Done) AS NumDone, SUM(Answered) AS NumAnswered, SUM(Correct) AS NumCorrect, SUM(Sure) AS NumSure, "
        "SUM(Skipped) AS NumSkipped, SUM(PreAnswered) AS NumPreAnswered, SUM(PreCorrect) AS NumPreCorrect, "
        "SUM(PreSure) AS NumPreSure, SUM(PreSkipped) AS NumPreSkipped");
    // A skill's children are tasks, whose rows have no TasksDone column; for a skill the done
    // count stands in for it.
    if (type != OBJ_SKILL)
        sql += QStringLiteral(", SUM(TasksDone) AS NumTasksDone");
    // The child table is one level down: a goal (2) sums rows of "Skill".
    sql += QStringLiteral(" FROM ") + levelTable(type + 1) + QStringLiteral(" WHERE ParentID = ?1");
    std::unique_ptr<Recordset> sums;
    if (!DBOpenRecordset(m_db.get(), sql, sums, {}, {parent->ID}))
        return false;

    Recordset* row = Level(type)->cursor.get();
    if (!row) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    if (!row->seek(QStringLiteral("="), parent->ID)) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    if (row->noMatch()) {
        UtilsDebugMessage(QStringLiteral("Unable to find parent ID ") + QString::number(parent->ID));
        return false;
    }
    RememberProgress(parent);
    if (!row->edit()) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    RowEdit pendingEdit(row);

    Recordset* sum = sums.get();
    const qint32 answered = DBGetLong(sum, QStringLiteral("NumAnswered"));
    const qint32 correct = DBGetLong(sum, QStringLiteral("NumCorrect"));
    // Done is a -1 flag as well, so its sum is negated.
    const qint32 numDone = std::abs(DBGetLong(sum, QStringLiteral("NumDone")));
    const qint16 score = StartupPercent(answered, correct);
    const qint16 tasksDone = qint16(type == OBJ_SKILL ? numDone : DBGetLong(sum, QStringLiteral("NumTasksDone")));
    // E.g. NumChildren 4 with four children done gives done; three done does not.
    const bool done = numDone == parent->NumChildren;

    DBSetBool(row, QStringLiteral("Done"), done);
    DBSetLong(row, QStringLiteral("Answered"), answered);
    DBSetLong(row, QStringLiteral("Correct"), correct);
    DBSetLong(row, QStringLiteral("TasksDone"), tasksDone);
    DBSetLong(row, QStringLiteral("Sure"), DBGetLong(sum, QStringLiteral("NumSure")));
    DBSetLong(row, QStringLiteral("Skipped"), DBGetLong(sum, QStringLiteral("NumSkipped")));
    DBSetLong(row, QStringLiteral("PreAnswered"), DBGetLong(sum, QStringLiteral("NumPreAnswered")));
    DBSetLong(row, QStringLiteral("PreCorrect"), DBGetLong(sum, QStringLiteral("NumPreCorrect")));
    DBSetLong(row, QStringLiteral("PreSure"), DBGetLong(sum, QStringLiteral("NumPreSure")));
    DBSetLong(row, QStringLiteral("PreSkipped"), DBGetLong(sum, QStringLiteral("NumPreSkipped")));
    DBSetLong(row, QStringLiteral("Score"), score);

    // Every roll-up that finds the parent done dates it anew and posts its completion,
    // as a task done again is dated anew: the date is that of the latest completion.
    if (done) {
        const QDateTime now = UtilsClock().now();
        DBSetDate(row, QStringLiteral("DoneDate"), now);
        parent->DoneDate = displayDate(now);
        parent->SetDone(true);
    } else {
        // Not done: the flag is cleared silently and the in-memory date is kept, while the row's
        // DoneDate is left as it was.
        parent->InitDone(false, parent->DoneDate);
    }
    parent->SetTasksDone(tasksDone);
    parent->Score = score;

    if (!row->update()) {
        UtilsReportError(row->lastError().number);
        return false;
    }
    return true;
}

bool Course::GetResults(const CourseObject* object, ObjectResults& results)
{
    // A null object gives type 0 and is turned away.
    const qint16 type = object ? object->ObjType() : 0;
    if (type < OBJ_COURSE || type > OBJ_TASK) {
        UtilsDebugMessage(QStringLiteral("Can't get results for this object type."));
        return false;
    }
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(m_db.get(),
                         QStringLiteral("SELECT * FROM ") + levelTable(type) + QStringLiteral(" WHERE ID = ?1"), rs, {},
                         {object->ID}))
        return false;
    if (rs->eof()) {
        UtilsReportError(Err::NoCurrentRecord, ObjToStr(type, object->ID));
        return false;
    }
    // Any column read that fails raises the failure count, and then the results are discarded
    // whole.
    const int failuresBefore = DBFailureCount();
    Recordset* row = rs.get();
    auto read = [row](const char* column) { return qint16(DBGetLong(row, QString::fromLatin1(column))); };
    ObjectResults figures;
    figures.questions = read("Questions");
    figures.preAnswered = read("PreAnswered");
    figures.preCorrect = read("PreCorrect");
    figures.preSure = read("PreSure");
    figures.preSkipped = read("PreSkipped");
    figures.answered = read("Answered");
    figures.correct = read("Correct");
    figures.sure = read("Sure");
    figures.skipped = read("Skipped");
    figures.score = read("Score");
    if (DBFailureCount() != failuresBefore)
        return false;
    // Assigned only when every read succeeded, so on failure the caller's results are left as they
    // were.
    results = figures;
    return true;
}
