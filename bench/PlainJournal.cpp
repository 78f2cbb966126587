/*
 * Reads and resets a journal file with hand-written SQLite statements, as a plain-SQL reference
 * for the benchmarks. The constructor opens the file and prepares the reading statements through
 * prepare, which records every statement for the destructor to finalize and ends the process if
 * one fails to compile. ReadTree walks the goals, then their skills, then their tasks and each
 * task's platform and datafile links. ReadTaskWithAncestors fetches one task with its skill and
 * goal, and ResetAll clears every task and rolls the totals up through skills, goals and courses.
 * Each of these runs in its own transaction, and every bound statement is reset after use so it
 * can be bound again.
 */
#include "PlainJournal.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Column order here is the index order readBranch reads; a change to one must be made in both.
// kTaskColumns pairs with readTask in the same way.
const char* const kBranchColumns
    = "SELECT ID, ParentID, Number, ContextID, NumChildren, NumTasks, TasksDone, Score, Done, Workbooks, Name, DoneDate FROM ";
const char* const kTaskColumns
    = "SELECT ID, ParentID, Number, Score, Questions, Done, TaskSkipped, Name, DoneDate, TaskFile FROM Task ";

// NULL gives an empty string. The byte count keeps the full text, even one holding a zero byte.
std::string textOf(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

std::vector<std::pair<int, int>> idsAndChildren(sqlite3* db, const char* sql)
{
    std::vector<std::pair<int, int>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1));
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

PlainJournal::PlainJournal(const QString& path)
{
    // On failure SQLite may still allocate a handle, so it is closed. m_db is then null and no
    // statement is prepared.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    // Children are listed by parent in Number order, so the tree comes out in the course's order.
    m_goalsOf = prepare((std::string(kBranchColumns) + "Goal WHERE ParentID = ?1 ORDER BY Number").c_str());
    m_skillsOf = prepare((std::string(kBranchColumns) + "Skill WHERE ParentID = ?1 ORDER BY Number").c_str());
    m_tasksOf = prepare((std::string(kTaskColumns) + "WHERE ParentID = ?1 ORDER BY Number").c_str());
    m_platformsOf = prepare("SELECT PlatformID, ForLab, ForAnswer FROM TaskPlatform WHERE TaskID = ?1");
    m_datafilesOf = prepare("SELECT DatafileID, ForLab, ForAnswer FROM TaskDatafile WHERE TaskID = ?1");
    m_task = prepare((std::string(kTaskColumns) + "WHERE ID = ?1").c_str());
    m_skill = prepare((std::string(kBranchColumns) + "Skill WHERE ID = ?1").c_str());
    m_goal = prepare((std::string(kBranchColumns) + "Goal WHERE ID = ?1").c_str());
}

PlainJournal::~PlainJournal()
{
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* PlainJournal::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // Persistent statements are kept for reuse across many calls. A statement that fails to
    // compile ends the process rather than leaving a null statement to step.
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain journal: %s\n", sqlite3_errmsg(m_db));
        std::abort();
    }
    m_statements.push_back(statement);
    return statement;
}

void PlainJournal::readBranch(sqlite3_stmt* statement, Branch& branch)
{
    branch.id = sqlite3_column_int(statement, 0);
    branch.parentId = sqlite3_column_int(statement, 1);
    branch.number = sqlite3_column_int(statement, 2);
    branch.contextId = sqlite3_column_int(statement, 3);
    branch.numChildren = sqlite3_column_int(statement, 4);
    branch.numTasks = sqlite3_column_int(statement, 5);
    branch.tasksDone = sqlite3_column_int(statement, 6);
    branch.score = sqlite3_column_int(statement, 7);
    branch.done = sqlite3_column_int(statement, 8) != 0;
    branch.hasWorkbooks = sqlite3_column_int(statement, 9) != 0;
    branch.name = textOf(statement, 10);
    branch.doneDate = textOf(statement, 11);
}

void PlainJournal::readTask(sqlite3_stmt* statement, Task& task)
{
    task.id = sqlite3_column_int(statement, 0);
    task.parentId = sqlite3_column_int(statement, 1);
    task.number = sqlite3_column_int(statement, 2);
    task.score = sqlite3_column_int(statement, 3);
    task.questions = sqlite3_column_int(statement, 4);
    task.done = sqlite3_column_int(statement, 5) != 0;
    task.skipped = sqlite3_column_int(statement, 6) != 0;
    task.name = textOf(statement, 7);
    task.doneDate = textOf(statement, 8);
    task.taskFile = textOf(statement, 9);
}

void PlainJournal::readLinks(Task& task)
{
    // A link row with both flags set counts for both the lab list and the answer list.
    sqlite3_bind_int(m_platformsOf, 1, task.id);
    while (sqlite3_step(m_platformsOf) == SQLITE_ROW) {
        const int id = sqlite3_column_int(m_platformsOf, 0);
        if (sqlite3_column_int(m_platformsOf, 1) != 0)
            task.platforms.push_back(id);
        if (sqlite3_column_int(m_platformsOf, 2) != 0)
            task.answerPlatforms.push_back(id);
    }
    sqlite3_reset(m_platformsOf);
    sqlite3_bind_int(m_datafilesOf, 1, task.id);
    while (sqlite3_step(m_datafilesOf) == SQLITE_ROW) {
        const int id = sqlite3_column_int(m_datafilesOf, 0);
        if (sqlite3_column_int(m_datafilesOf, 1) != 0)
            task.datafiles.push_back(id);
        if (sqlite3_column_int(m_datafilesOf, 2) != 0)
            task.answerDatafiles.push_back(id);
    }
    sqlite3_reset(m_datafilesOf);
}

PlainJournal::Tree PlainJournal::ReadTree()
{
    Tree tree;
    // One transaction makes every read see the same state and saves SQLite a transaction per
    // statement.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    auto readBranches = [](sqlite3_stmt* statement, int parentId, std::vector<Branch>& into) {
        sqlite3_bind_int(statement, 1, parentId);
        while (sqlite3_step(statement) == SQLITE_ROW)
            readBranch(statement, into.emplace_back());
        sqlite3_reset(statement);
    };
    // The goals read are those whose ParentID is 1. Each level is read in full before the next, so
    // tasks come grouped by skill and skills by goal.
    readBranches(m_goalsOf, 1, tree.goals);
    for (size_t g = 0; g < tree.goals.size(); ++g)
        readBranches(m_skillsOf, tree.goals[g].id, tree.skills);
    for (size_t s = 0; s < tree.skills.size(); ++s) {
        sqlite3_bind_int(m_tasksOf, 1, tree.skills[s].id);
        while (sqlite3_step(m_tasksOf) == SQLITE_ROW)
            readTask(m_tasksOf, tree.tasks.emplace_back());
        sqlite3_reset(m_tasksOf);
    }
    // Links cost two queries per task, so the default shape of 20 × 25 × 40 = 20,000 tasks runs
    // 40,000 of them.
    for (Task& task : tree.tasks)
        readLinks(task);
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return tree;
}

bool PlainJournal::ReadTaskWithAncestors(int taskId, Task& task, Branch& skill, Branch& goal)
{
    auto readOne = [](sqlite3_stmt* statement, int id, auto&& read) {
        sqlite3_bind_int(statement, 1, id);
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        if (found)
            read(statement);
        sqlite3_reset(statement);
        return found;
    };
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    // The reads chain by short-circuit: the skill is looked up by the task's ParentID just read,
    // and the goal by the skill's. A missing row stops the chain and leaves the later outputs
    // untouched.
    const bool found = readOne(m_task, taskId, [&](sqlite3_stmt* s) { readTask(s, task); })
                       && readOne(m_skill, task.parentId, [&](sqlite3_stmt* s) { readBranch(s, skill); })
                       && readOne(m_goal, skill.parentId, [&](sqlite3_stmt* s) { readBranch(s, goal); });
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return found;
}

bool PlainJournal::rollUp(sqlite3_stmt* sums, sqlite3_stmt* write, int id, bool sumTasksDone, int numChildren)
{
    sqlite3_bind_int(sums, 1, id);
    if (sqlite3_step(sums) != SQLITE_ROW) {
        sqlite3_reset(sums);
        return false;
    }
    // Done is stored as -1 when true, as written below, so the sum over done children is negative
    // and abs turns it into a count. With 40 tasks of which 20 are done, SUM is -20, numDone is
    // 20, and the skill is not done.
    const int numDone = std::abs(sqlite3_column_int(sums, 0));
    const int answered = sqlite3_column_int(sums, 1);
    const int correct = sqlite3_column_int(sums, 2);
    const bool done = numDone == numChildren;
    sqlite3_bind_int(write, 1, done ? -1 : 0);
    // A skill counts its done tasks directly, while goals and courses add up their children's
    // TasksDone, read from the extra tenth column.
    sqlite3_bind_int(write, 2, sumTasksDone ? sqlite3_column_int(sums, 9) : numDone);
    // The sums Answered through PreSkipped go, in column order, to parameters 3 to 10.
    for (int i = 1; i <= 8; ++i)
        sqlite3_bind_int(write, 2 + i, sqlite3_column_int(sums, i));
    // Score is the percentage of correct answers, clamped to 0..100, and 0 when nothing was
    // answered: 7 correct out of 9 gives 700/9 = 77.
    sqlite3_bind_int(write, 11, answered > 0 ? std::min(100, std::max(0, correct * 100 / answered)) : 0);
    sqlite3_bind_int(write, 12, id);
    // sums is reset only after its values are bound, because resetting ends access to the row.
    sqlite3_reset(sums);
    const bool stored = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    return stored;
}

bool PlainJournal::ResetAll()
{
    // IDs are gathered before the transaction starts. Tasks get a fixed child count of 0, since
    // nothing is rolled up into them.
    const std::vector<std::pair<int, int>> tasks = idsAndChildren(m_db, "SELECT ID, 0 FROM Task");
    const std::vector<std::pair<int, int>> skills = idsAndChildren(m_db, "SELECT ID, NumChildren FROM Skill");
    const std::vector<std::pair<int, int>> goals = idsAndChildren(m_db, "SELECT ID, NumChildren FROM Goal");
    const std::vector<std::pair<int, int>> courses = idsAndChildren(m_db, "SELECT ID, NumChildren FROM Course");
    static const char* const kSums = "SELECT SUM(Done), SUM(Answered), SUM(Correct), SUM(Sure), SUM(Skipped), SUM(PreAnswered), "
                                     "SUM(PreCorrect), SUM(PreSure), SUM(PreSkipped)";
    static const char* const kWrite = " SET Done = ?1, TasksDone = ?2, Answered = ?3, Correct = ?4, Sure = ?5, Skipped = ?6, "
                                      "PreAnswered = ?7, PreCorrect = ?8, PreSure = ?9, PreSkipped = ?10, Score = ?11 WHERE ID = ?12";
    sqlite3_stmt* deleteAnswers = prepare("DELETE FROM Answers WHERE TaskID = ?1");
    sqlite3_stmt* deletePreAnswers = prepare("DELETE FROM PreAnswers WHERE TaskID = ?1");
    sqlite3_stmt* clearTask = prepare("UPDATE Task SET Done = 0, TaskSkipped = 0, Answered = 0, Correct = 0, Sure = 0, Skipped = 0, "
                                      "PreAnswered = 0, PreCorrect = 0, PreSure = 0, PreSkipped = 0, Score = 0 WHERE ID = ?1");
    sqlite3_stmt* taskSums = prepare((std::string(kSums) + " FROM Task WHERE ParentID = ?1").c_str());
    sqlite3_stmt* skillSums = prepare((std::string(kSums) + ", SUM(TasksDone) FROM Skill WHERE ParentID = ?1").c_str());
    sqlite3_stmt* goalSums = prepare((std::string(kSums) + ", SUM(TasksDone) FROM Goal WHERE ParentID = ?1").c_str());
    sqlite3_stmt* writeSkill = prepare((std::string("UPDATE Skill") + kWrite).c_str());
    sqlite3_stmt* writeGoal = prepare((std::string("UPDATE Goal") + kWrite).c_str());
    sqlite3_stmt* writeCourse = prepare((std::string("UPDATE Course") + kWrite).c_str());

    // Tasks are cleared first, then each level is rolled up from the level below, already updated
    // in this transaction: skills from tasks, goals from skills, courses from goals. Any other
    // order would roll up stale totals.
    bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& [id, unused] : tasks) {
        if (!ok)
            break;
        for (sqlite3_stmt* statement : {deleteAnswers, deletePreAnswers, clearTask}) {
            sqlite3_bind_int(statement, 1, id);
            ok = ok && sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
    }
    for (const auto& [id, children] : skills)
        ok = ok && rollUp(taskSums, writeSkill, id, false, children);
    for (const auto& [id, children] : goals)
        ok = ok && rollUp(skillSums, writeGoal, id, true, children);
    for (const auto& [id, children] : courses)
        ok = ok && rollUp(goalSums, writeCourse, id, true, children);
    ok = ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Any failure undoes the whole reset.
    if (!ok)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}
