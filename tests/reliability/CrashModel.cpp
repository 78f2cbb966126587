/*
 * Builds the state a crash test expects from the steps whose writes were acknowledged, reads the
 * state that storage actually holds after the kill, and lists where the two disagree.
 * CrashModel::apply turns each step string into changes to answers, done tasks, syllabi and
 * settings. ReadCrashState fills a second CrashModel from the journal database and the settings
 * registry, and collects integrity and roll-up problems on the way. differences then compares the
 * acknowledged model with the stored one. Reader hides whether the journal is a server database or
 * a local SQLite file.
 */
#include "CrashModel.h"

#include "core/DatabaseLocation.h"
#include "core/SettingsStore.h"
#include "core/db/Recordset.h"

#include <QFile>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

// Each skill id yields three task ids, skill * 10 + 1 to 3; skill 23 gives 231, 232 and 233.
QList<qint32> CrashCourse::tasks()
{
    QList<qint32> all;
    for (qint32 skill : skills()) {
        for (int n = 1; n <= 3; ++n)
            all.append(skill * 10 + n);
    }
    return all;
}

// Filters tasks() by type, using integer division. Type 1 keeps every task. Type 2 keeps tasks
// whose id / 100 equals id, so 231 is under 2. Type 3 keeps those whose id / 10 equals id, so 231
// is under 23. Type 4 keeps only the task itself. Any other type gives an empty list.
QList<qint32> CrashCourse::tasksBelow(int objType, qint32 id)
{
    QList<qint32> below;
    for (qint32 task : tasks()) {
        const bool under = objType == 1 || (objType == 2 && task / 100 == id) || (objType == 3 && task / 10 == id)
                           || (objType == 4 && task == id);
        if (under)
            below.append(task);
    }
    return below;
}

// Splits the step on blanks and applies it only when the verb and field count match. It returns
// false for an empty, unknown or malformed step. ack is read only by "syllabus new".
bool CrashModel::apply(const QString& step, const QString& ack)
{
    const QStringList f = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.isEmpty())
        return false;
    const QString& what = f[0];
    if (what == QLatin1String("answer") && f.size() == 7) {
        // answer PRE TASK QUESTION ANSWER CORRECT SURE
        const bool correct = f[5].toInt() != 0;
        // The PRE field picks the table: 1 (PreAnswers in differences) when nonzero, else 0. The
        // entry is keyed by question. Sure is kept only for a correct answer: "answer 0 71 5 3 0
        // 1" stores question 5 as task 71, not correct, not sure, answer 3.
        answers[f[1].toInt() != 0 ? 1 : 0][f[3].toInt()] = {f[2].toInt(), correct, correct && f[6].toInt() != 0, f[4].toInt()};
        return true;
    }
    if (what == QLatin1String("done") && f.size() == 3) {
        // The step needs three fields, but only the task id is read.
        done.insert(f[1].toInt());
        return true;
    }
    // For every task below TYPE ID, a nonzero DONE clears its done mark. A nonzero ANSWERS erases
    // that task's answers from both tables.
    if (what == QLatin1String("reset") && f.size() == 5) {
        // reset TYPE ID DONE ANSWERS
        for (qint32 task : CrashCourse::tasksBelow(f[1].toInt(), f[2].toInt())) {
            if (f[3].toInt() != 0)
                done.remove(task);
            if (f[4].toInt() != 0) {
                for (auto& table : answers) {
                    // erase returns the following iterator, so the loop advances itself only when
                    // it keeps an entry.
                    for (auto it = table.begin(); it != table.end();)
                        it = it->task == task ? table.erase(it) : std::next(it);
                }
            }
        }
        return true;
    }
    if (what == QLatin1String("syllabus") && f.size() >= 2) {
        // syllabus ID|new TYPE:ID ...
        qint32 id = 0;
        // A new syllabus takes its id from ack when one was given. Otherwise it takes one past the
        // largest known id, or 1 when there are none; with ids {1, 4} the new one is 5.
        if (f[1] == QLatin1String("new"))
            id = !ack.isEmpty() ? ack.toInt() : (syllabi.isEmpty() ? 1 : syllabi.lastKey() + 1);
        else
            id = f[1].toInt();
        QList<QPair<int, qint32>> list;
        for (int i = 2; i < f.size(); ++i) {
            const QStringList object = f[i].split(QLatin1Char(':'));
            // An item that is not TYPE:ID rejects the whole step before anything is stored.
            if (object.size() != 2)
                return false;
            list.append({object[0].toInt(), object[1].toInt()});
        }
        syllabi[id] = list;
        // Success is reported only for a positive id.
        return id > 0;
    }
    if (what == QLatin1String("setting") && f.size() == 3) {
        settings[f[1]] = f[2];
        return true;
    }
    if (what == QLatin1String("unset") && f.size() == 2) {
        settings.remove(f[1]);
        return true;
    }
    return false;
}

// this is the acknowledged model and stored is what was read back. An empty result means they
// agree.
QStringList CrashModel::differences(const CrashModel& stored) const
{
    QStringList lines;
    const char* tableNames[] = {"Answers", "PreAnswers"};
    for (int t = 0; t < 2; ++t) {
        // Walks the union of question ids, so both extra stored answers and missing acknowledged
        // ones are reported.
        QSet<qint32> questions;
        for (auto it = answers[t].begin(); it != answers[t].end(); ++it)
            questions.insert(it.key());
        for (auto it = stored.answers[t].begin(); it != stored.answers[t].end(); ++it)
            questions.insert(it.key());
        for (qint32 q : questions) {
            const auto expected = answers[t].find(q);
            const auto found = stored.answers[t].find(q);
            if (expected == answers[t].end())
                lines.append(QStringLiteral("%1: question %2 is stored but was never acknowledged").arg(QLatin1String(tableNames[t])).arg(q));
            else if (found == stored.answers[t].end())
                lines.append(QStringLiteral("%1: acknowledged answer to question %2 is missing").arg(QLatin1String(tableNames[t])).arg(q));
            else if (!(*expected == *found))
                lines.append(QStringLiteral("%1: question %2 holds another answer than the acknowledged one").arg(QLatin1String(tableNames[t])).arg(q));
        }
    }
    // Only ids from CrashCourse::tasks are compared. The message gives the stored state first,
    // then the acknowledged one.
    for (qint32 task : CrashCourse::tasks()) {
        if (done.contains(task) != stored.done.contains(task))
            lines.append(QStringLiteral("task %1 is %2 but should be %3")
                             .arg(task)
                             .arg(stored.done.contains(task) ? QStringLiteral("done") : QStringLiteral("not done"),
                                  done.contains(task) ? QStringLiteral("done") : QStringLiteral("not done")));
    }
    // Syllabi and settings are compared as whole maps, giving at most one line each.
    if (syllabi != stored.syllabi)
        lines.append(QStringLiteral("syllabi: %1 acknowledged, %2 stored, or their items differ").arg(syllabi.size()).arg(stored.syllabi.size()));
    if (settings != stored.settings)
        lines.append(QStringLiteral("settings differ from the acknowledged ones"));
    return lines;
}

namespace {

// Reads rows from a server database or a local SQLite file. It appends every failure to a problems
// list owned by the caller, which must outlive the reader.
class Reader {
public:
    explicit Reader(const QString& path, QStringList& problems)
        : m_problems(problems)
    {
        const DatabaseLocation location = DatabaseLocation::Of(path);
        // No integrity check is run on the server branch.
        if (location.onServer()) {
            // The server's own log keeps its tables whole: what a killed seat leaves is a
            // connection the server rolls back.
            EngineError error;
            m_server = location.open(false, error);
            if (!m_server)
                problems.append(QStringLiteral("cannot open %1: %2").arg(location.describe(), error.detail));
            return;
        }
        // Opened for writing, as the program would: a journal left hot by the kill is
        // rolled back here, which is what the next start would see.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            problems.append(QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(m_db))));
            // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before
            // being dropped.
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return;
        }
        // Waits up to five seconds on a locked database instead of failing at once.
        sqlite3_busy_timeout(m_db, 5000);
        // A healthy file answers with exactly one row reading "ok". Any other result, including no
        // rows, is a problem.
        const QList<QList<QVariant>> check = rows("PRAGMA integrity_check");
        if (check.size() != 1 || check[0].value(0).toString() != QLatin1String("ok"))
            problems.append(QStringLiteral("%1 fails its integrity check").arg(path));
    }
    // sqlite3_close_v2 does nothing for a null handle, so a server reader or a failed open closes
    // harmlessly.
    ~Reader() { sqlite3_close_v2(m_db); }
    bool open() const { return m_db != nullptr || m_server != nullptr; }

    // Returns each row as values in column order. On the server they come in fieldNames order.
    // Failures are recorded, and the rows read so far are still returned.
    QList<QList<QVariant>> rows(const char* sql)
    {
        QList<QList<QVariant>> out;
        if (m_server) {
            EngineError error;
            auto rs = m_server->openRecordset(QString::fromLatin1(sql), error);
            if (!rs)
                m_problems.append(QStringLiteral("%1: %2").arg(QLatin1String(sql), error.detail));
            for (; rs && !rs->eof(); rs->moveNext()) {
                QList<QVariant> row;
                for (const QString& name : rs->fieldNames()) {
                    QVariant value;
                    rs->value(name, value);
                    row.append(value);
                }
                out.append(row);
            }
            return out;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            m_problems.append(QStringLiteral("%1: %2").arg(QLatin1String(sql), QString::fromUtf8(sqlite3_errmsg(m_db))));
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QList<QVariant> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // NULL becomes an invalid QVariant and integers become qlonglong. Every other
                // storage class is read as text.
                if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                    row.append(QVariant());
                else if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                    row.append(qlonglong(sqlite3_column_int64(statement, c)));
                else
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
            }
            out.append(row);
        }
        // Ending on anything but SQLITE_DONE means the read broke off partway through.
        if (rc != SQLITE_DONE)
            m_problems.append(QStringLiteral("%1: %2").arg(QLatin1String(sql), QString::fromUtf8(sqlite3_errmsg(m_db))));
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
    std::unique_ptr<Database> m_server;
    QStringList& m_problems;
};

// The eight figure columns. Their order fixes the indexes of Row::figures in checkRollUp.
const char* const kFigures[] = {"Answered", "Correct", "Sure", "Skipped", "PreAnswered", "PreCorrect", "PreSure", "PreSkipped"};

// Every figure of each parent row must be the sum of its children's, its TasksDone the
// tasks done below it, and it is done exactly when all its children are.
void checkRollUp(Reader& journal, QStringList& problems)
{
    // Task rows carry no TasksDone or NumChildren; the query selects 0 for both.
    struct Row {
        qint32 id = 0;
        qint32 parent = 0;
        bool done = false;
        qint64 tasksDone = 0;
        qint64 numChildren = 0;
        QList<qint64> figures;
    };
    // Builds the query for one level. For Task it is "SELECT ID, ParentID, Done, 0, 0, Answered,
    // …, PreSkipped FROM Task", and Course selects 0 as its parent.
    const auto level = [&](const char* table, bool hasParent, bool isTask) {
        QByteArray sql = QByteArray("SELECT ID, ") + (hasParent ? "ParentID" : "0") + ", Done, "
                         + (isTask ? "0, 0" : "TasksDone, NumChildren");
        for (const char* figure : kFigures)
            sql += QByteArray(", ") + figure;
        sql += QByteArray(" FROM ") + table;
        QList<Row> out;
        for (const QList<QVariant>& r : journal.rows(sql.constData())) {
            Row row;
            row.id = r.value(0).toInt();
            row.parent = r.value(1).toInt();
            row.done = r.value(2).toLongLong() != 0;
            row.tasksDone = r.value(3).toLongLong();
            row.numChildren = r.value(4).toLongLong();
            for (int i = 0; i < 8; ++i)
                row.figures.append(r.value(5 + i).toLongLong());
            out.append(row);
        }
        return out;
    };
    const QList<Row> course = level("Course", false, false);
    const QList<Row> goals = level("Goal", true, false);
    const QList<Row> skills = level("Skill", true, false);
    const QList<Row> tasks = level("Task", true, true);
    const auto checkParents = [&](const QList<Row>& parents, const QList<Row>& children, bool childrenAreTasks,
                                  const char* name) {
        for (const Row& parent : parents) {
            // Summed per figure in kFigures order and compared with the parent as a whole list.
            QList<qint64> sums(8, 0);
            qint64 tasksDone = 0;
            qint64 childrenDone = 0;
            for (const Row& child : children) {
                if (child.parent != parent.id)
                    continue;
                for (int i = 0; i < 8; ++i)
                    sums[i] += child.figures[i];
                // A task counts 1 when done. A skill or goal passes on its own stored TasksDone,
                // so each level is checked only against the level directly below it.
                tasksDone += childrenAreTasks ? (child.done ? 1 : 0) : child.tasksDone;
                childrenDone += child.done ? 1 : 0;
            }
            if (sums != parent.figures)
                problems.append(QStringLiteral("%1 %2: its counts are not the sums of its children's").arg(QLatin1String(name)).arg(parent.id));
            if (tasksDone != parent.tasksDone)
                problems.append(QStringLiteral("%1 %2: TasksDone %3, its children make %4")
                                    .arg(QLatin1String(name)).arg(parent.id).arg(parent.tasksDone).arg(tasksDone));
            // Done must be set exactly when the done children equal NumChildren. With NumChildren
            // 3 and two children done, Done must be 0. With NumChildren 0 and no children, it must
            // be set.
            if ((childrenDone == parent.numChildren) != parent.done)
                problems.append(QStringLiteral("%1 %2: Done does not follow its children").arg(QLatin1String(name)).arg(parent.id));
        }
    };
    // Checks skills against tasks, goals against skills, then the course against goals.
    checkParents(skills, tasks, true, "skill");
    checkParents(goals, skills, false, "goal");
    checkParents(course, goals, false, "course");
}

} // namespace

// The journal and the registry are each opened in their own scope, so each connection is closed
// before the next reader starts.
CrashStoreState ReadCrashState(const QString& journalPath, const QString& registryPath)
{
    CrashStoreState state;
    {
        Reader journal(journalPath, state.problems);
        if (journal.open()) {
            checkRollUp(journal, state.problems);
            // An answer stored twice would hide behind the model's one per question.
            for (const char* table : {"Answers", "PreAnswers"}) {
                // The model keeps one answer per question id, and a later row would silently
                // replace an earlier one. Duplicates are therefore reported here.
                for (const QList<QVariant>& r : journal.rows((QByteArray("SELECT ID FROM ") + table + " GROUP BY ID HAVING COUNT(*) > 1").constData()))
                    state.problems.append(QStringLiteral("%1: question %2 is stored more than once").arg(QLatin1String(table)).arg(r.value(0).toInt()));
            }
            const char* answerSql[] = {"SELECT ID, TaskID, Correct, Sure, AnswerInt FROM Answers",
                                       "SELECT ID, TaskID, Correct, Sure, AnswerInt FROM PreAnswers"};
            for (int t = 0; t < 2; ++t) {
                for (const QList<QVariant>& r : journal.rows(answerSql[t]))
                    state.model.answers[t][r.value(0).toInt()]
                        = {r.value(1).toInt(), r.value(2).toLongLong() != 0, r.value(3).toLongLong() != 0, r.value(4).toInt()};
            }
            for (const QList<QVariant>& r : journal.rows("SELECT ID FROM Task WHERE Done <> 0"))
                state.model.done.insert(r.value(0).toInt());
            for (const QList<QVariant>& r : journal.rows("SELECT ID FROM Syllabus"))
                state.model.syllabi[r.value(0).toInt()];
            // Ordered by Number so the stored items line up with the acknowledged list order.
            for (const QList<QVariant>& r : journal.rows("SELECT SyllabusID, ObjType, ObjID FROM ToDo ORDER BY SyllabusID, Number"))
                state.model.syllabi[r.value(0).toInt()].append({r.value(1).toInt(), r.value(2).toInt()});
        }
    }
    {
        // Opened only for the integrity check and the rollback of a hot journal that opening
        // performs, then closed before SettingsStore reads the file.
        Reader store(registryPath, state.problems);
    }
    SettingsStore store(registryPath);
    SettingsStore::Key key = SettingsStore::kTop;
    // Without the key, no settings are read and the state is returned with this problem.
    if (store.openKey(CrashCourse::settingsKey(), key) != SettingsStore::Success) {
        state.problems.append(QStringLiteral("the settings key is gone"));
        return state;
    }
    for (const QString& name : CrashCourse::settingNames()) {
        QByteArray data;
        // Reads up to 1024 bytes. NotFound stands for an unset setting, which also leaves it out
        // of the map. Any other code is reported.
        const int rc = store.queryValue(key, name, data, 1024);
        if (rc == SettingsStore::Success)
            state.model.settings[name] = QString::fromUtf8(data);
        else if (rc != SettingsStore::NotFound)
            state.problems.append(QStringLiteral("setting %1 cannot be read: %2").arg(name).arg(rc));
    }
    return state;
}
