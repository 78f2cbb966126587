/*
 * Reads and resets the same journal rows as the sqlite3 reference, over one libpq connection, with
 * every query a server-side prepared statement run by name with text parameters. The constructor
 * connects, points search_path at the journal's schema and prepares the read statements; the reset
 * statements are prepared on the first ResetAll. Each result lives in a Rows object that frees it
 * when it goes out of scope. ReadTree and ReadTaskWithAncestors run their statements in one
 * transaction, and ResetAll clears the tasks and then rolls totals up through skills, goals and
 * courses, committing or rolling back as a whole.
 */
#include "PlainServerJournal.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The column order here is the order readBranch reads by index, so adding or moving a column means
// changing both; the table name is appended after FROM.
const char* const kBranchColumns
    = "SELECT id, parentid, number, contextid, numchildren, numtasks, tasksdone, score, done, workbooks, name, donedate FROM ";
// Ends with the table name so callers append only a WHERE clause; the column order matches
// readTask's indexes.
const char* const kTaskColumns
    = "SELECT id, parentid, number, score, questions, done, taskskipped, name, donedate, taskfile FROM task ";

} // namespace

// One statement's result, cleared when it goes.
class PlainServerJournal::Rows {
public:
    // Runs a prepared statement with each value sent as decimal text, so the server converts it to
    // the parameter's type; the arrays hold the values passed, at most four.
    Rows(PGconn* conn, const char* statement, std::initializer_list<int> values)
    {
        std::string texts[4];
        const char* pointers[4] = {};
        int n = 0;
        for (const int value : values) {
            texts[n] = std::to_string(value);
            pointers[n] = texts[n].c_str();
            ++n;
        }
        // Null lengths and formats mean text parameters, and the final 0 asks for text results,
        // which integer() and text() rely on.
        m_result = PQexecPrepared(conn, statement, n, pointers, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(m_result);
        // Both statuses count as success so the same class serves SELECTs and the DELETE and
        // UPDATE statements of ResetAll.
        m_ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!m_ok)
            std::fprintf(stderr, "plain server journal: %s\n", PQresultErrorMessage(m_result));
    }
    ~Rows() { PQclear(m_result); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool ok() const { return m_ok; }
    // A failed statement reports no rows, so the read loops simply find nothing rather than
    // touching a failed result.
    int count() const { return m_ok ? PQntuples(m_result) : 0; }
    // Columns come back as text; a NULL reads as an empty string in libpq, which atoi turns into
    // 0.
    int integer(int row, int column) const { return std::atoi(PQgetvalue(m_result, row, column)); }
    std::string text(int row, int column) const
    {
        // Uses the reported length rather than the terminator so the whole value is copied.
        return std::string(PQgetvalue(m_result, row, column), size_t(PQgetlength(m_result, row, column)));
    }

private:
    PGresult* m_result = nullptr;
    bool m_ok = false;
};

PlainServerJournal::PlainServerJournal(const QString& connection, const QString& schema)
{
    m_conn = PQconnectdb(connection.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::fprintf(stderr, "plain server journal: %s\n", PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        return;
    }
    // Quoting keeps an identifier's case exactly, so the name is lowercased first to match the
    // lower-case form the server gives unquoted names.
    const QByteArray name = schema.toLower().toUtf8();
    char* quoted = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
    // Every later statement names its tables unqualified, so this must succeed before anything is
    // prepared; on failure the connection is dropped and isOpen() reports false.
    const bool set = command(("SET search_path TO " + std::string(quoted)).c_str());
    PQfreemem(quoted);
    if (!set) {
        PQfinish(m_conn);
        m_conn = nullptr;
        return;
    }
    // Statement names belong to the connection, so each is prepared once here and reused by every
    // read.
    prepare("goals_of", (std::string(kBranchColumns) + "goal WHERE parentid = $1 ORDER BY number").c_str(), 1);
    prepare("skills_of", (std::string(kBranchColumns) + "skill WHERE parentid = $1 ORDER BY number").c_str(), 1);
    prepare("tasks_of", (std::string(kTaskColumns) + "WHERE parentid = $1 ORDER BY number").c_str(), 1);
    prepare("platforms_of", "SELECT platformid, forlab, foranswer FROM taskplatform WHERE taskid = $1", 1);
    prepare("datafiles_of", "SELECT datafileid, forlab, foranswer FROM taskdatafile WHERE taskid = $1", 1);
    prepare("task", (std::string(kTaskColumns) + "WHERE id = $1").c_str(), 1);
    prepare("skill", (std::string(kBranchColumns) + "skill WHERE id = $1").c_str(), 1);
    prepare("goal", (std::string(kBranchColumns) + "goal WHERE id = $1").c_str(), 1);
}

PlainServerJournal::~PlainServerJournal()
{
    PQfinish(m_conn);
}

const char* PlainServerJournal::prepare(const char* name, const char* sql, int parameters)
{
    PGresult* result = PQprepare(m_conn, name, sql, parameters, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "plain server journal: %s\n", PQresultErrorMessage(result));
        // A refused statement means the schema does not fit the queries, so the run stops rather
        // than timing broken reads.
        std::abort();
    }
    PQclear(result);
    return name;
}

bool PlainServerJournal::command(const char* sql)
{
    PGresult* result = PQexec(m_conn, sql);
    // Accepts both statuses so the same helper serves BEGIN, COMMIT and SET as well as statements
    // that return rows.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "plain server journal: %s\n", PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

void PlainServerJournal::readBranch(const Rows& rows, int row, PlainJournal::Branch& branch)
{
    branch.id = rows.integer(row, 0);
    branch.parentId = rows.integer(row, 1);
    branch.number = rows.integer(row, 2);
    branch.contextId = rows.integer(row, 3);
    branch.numChildren = rows.integer(row, 4);
    branch.numTasks = rows.integer(row, 5);
    branch.tasksDone = rows.integer(row, 6);
    branch.score = rows.integer(row, 7);
    // Flags are stored as integers; any non-zero value, such as the -1 ResetAll writes, counts as
    // true.
    branch.done = rows.integer(row, 8) != 0;
    branch.hasWorkbooks = rows.integer(row, 9) != 0;
    branch.name = rows.text(row, 10);
    branch.doneDate = rows.text(row, 11);
}

void PlainServerJournal::readTask(const Rows& rows, int row, PlainJournal::Task& task)
{
    task.id = rows.integer(row, 0);
    task.parentId = rows.integer(row, 1);
    task.number = rows.integer(row, 2);
    task.score = rows.integer(row, 3);
    task.questions = rows.integer(row, 4);
    task.done = rows.integer(row, 5) != 0;
    task.skipped = rows.integer(row, 6) != 0;
    task.name = rows.text(row, 7);
    task.doneDate = rows.text(row, 8);
    task.taskFile = rows.text(row, 9);
}

void PlainServerJournal::readLinks(PlainJournal::Task& task)
{
    // A link row marked both for the lab and for the answer lands in both lists; a row with
    // neither mark is dropped.
    const Rows platforms(m_conn, "platforms_of", {task.id});
    for (int r = 0; r < platforms.count(); ++r) {
        if (platforms.integer(r, 1) != 0)
            task.platforms.push_back(platforms.integer(r, 0));
        if (platforms.integer(r, 2) != 0)
            task.answerPlatforms.push_back(platforms.integer(r, 0));
    }
    const Rows datafiles(m_conn, "datafiles_of", {task.id});
    for (int r = 0; r < datafiles.count(); ++r) {
        if (datafiles.integer(r, 1) != 0)
            task.datafiles.push_back(datafiles.integer(r, 0));
        if (datafiles.integer(r, 2) != 0)
            task.answerDatafiles.push_back(datafiles.integer(r, 0));
    }
}

PlainJournal::Tree PlainServerJournal::ReadTree()
{
    PlainJournal::Tree tree;
    // The results of BEGIN and COMMIT are not checked, so a failed read shows only as missing rows
    // in the tree.
    command("BEGIN");
    auto readBranches = [this](const char* statement, int parentId, std::vector<PlainJournal::Branch>& into) {
        const Rows rows(m_conn, statement, {parentId});
        for (int r = 0; r < rows.count(); ++r)
            readBranch(rows, r, into.emplace_back());
    };
    // Goals are those whose parentid is 1; their skills and tasks are then read parent by parent,
    // so skills follow goal order and tasks follow skill order, each sorted by number.
    readBranches("goals_of", 1, tree.goals);
    for (size_t g = 0; g < tree.goals.size(); ++g)
        readBranches("skills_of", tree.goals[g].id, tree.skills);
    for (size_t s = 0; s < tree.skills.size(); ++s) {
        const Rows rows(m_conn, "tasks_of", {tree.skills[s].id});
        for (int r = 0; r < rows.count(); ++r)
            readTask(rows, r, tree.tasks.emplace_back());
    }
    // Links are read after all tasks, with two statements per task; for 20,000 tasks that is
    // 40,000 round trips.
    for (PlainJournal::Task& task : tree.tasks)
        readLinks(task);
    command("COMMIT");
    return tree;
}

bool PlainServerJournal::ReadTaskWithAncestors(int taskId, PlainJournal::Task& task, PlainJournal::Branch& skill,
                                               PlainJournal::Branch& goal)
{
    command("BEGIN");
    bool found = false;
    {
        // Each level is read only if the one above returned exactly one row; when false is
        // returned, task and skill may already hold the rows that were found.
        const Rows taskRow(m_conn, "task", {taskId});
        if (taskRow.count() == 1) {
            readTask(taskRow, 0, task);
            const Rows skillRow(m_conn, "skill", {task.parentId});
            if (skillRow.count() == 1) {
                readBranch(skillRow, 0, skill);
                const Rows goalRow(m_conn, "goal", {skill.parentId});
                if (goalRow.count() == 1) {
                    readBranch(goalRow, 0, goal);
                    found = true;
                }
            }
        }
    }
    command("COMMIT");
    return found;
}

// Runs unprepared, as it is used once per reset; an error yields an empty list instead of a
// message.
std::vector<std::pair<int, int>> PlainServerJournal::idsAndChildren(const char* sql)
{
    std::vector<std::pair<int, int>> rows;
    PGresult* result = PQexec(m_conn, sql);
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r)
            rows.emplace_back(std::atoi(PQgetvalue(result, r, 0)), std::atoi(PQgetvalue(result, r, 1)));
    }
    PQclear(result);
    return rows;
}

// Sums the children of one row and writes them into it as twelve parameters: $1 done, $2 tasks
// done, $3 to $10 the eight answer counts in kSums order, $11 score, $12 id.
bool PlainServerJournal::rollUp(const char* sums, const char* write, int id, bool sumTasksDone, int numChildren)
{
    const Rows totals(m_conn, sums, {id});
    if (totals.count() != 1)
        return false;
    // The sums statement's first column totals the children's done marks, and a done row here
    // holds -1, so the sum is minus the count of done children; for example 40 done tasks give
    // -40, hence 40.
    const int numDone = std::abs(totals.integer(0, 0));
    const int answered = totals.integer(0, 1);
    const int correct = totals.integer(0, 2);
    // A row is done only when every child is; a skill with 40 tasks and 39 done stays 0.
    const bool done = numDone == numChildren;
    std::vector<std::string> texts(12);
    texts[0] = done ? "-1" : "0";
    // A skill counts its done tasks directly, while goals and courses add up their children's
    // tasksdone from the extra tenth column of the sums.
    texts[1] = std::to_string(sumTasksDone ? totals.integer(0, 9) : numDone);
    for (int i = 1; i <= 8; ++i)
        texts[1 + i] = std::to_string(totals.integer(0, i));
    // The score is the percentage correct, clamped to 0..100 and 0 when nothing was answered; 3
    // correct out of 5 answered gives 60.
    texts[10] = std::to_string(answered > 0 ? std::min(100, std::max(0, correct * 100 / answered)) : 0);
    texts[11] = std::to_string(id);
    const char* values[12];
    for (int i = 0; i < 12; ++i)
        values[i] = texts[i].c_str();
    PGresult* result = PQexecPrepared(m_conn, write, 12, values, nullptr, nullptr, 0);
    const bool stored = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!stored)
        std::fprintf(stderr, "plain server journal: %s\n", PQresultErrorMessage(result));
    PQclear(result);
    return stored;
}

bool PlainServerJournal::ResetAll()
{
    // These four lists are read before BEGIN, so they hold every id present at the time of the
    // call; task children are not needed, hence the 0.
    const auto tasks = idsAndChildren("SELECT id, 0 FROM task");
    const auto skills = idsAndChildren("SELECT id, numchildren FROM skill");
    const auto goals = idsAndChildren("SELECT id, numchildren FROM goal");
    const auto courses = idsAndChildren("SELECT id, numchildren FROM course");
    static const char* const kSums = "SELECT SUM(done), SUM(answered), SUM(correct), SUM(sure), SUM(skipped), SUM(preanswered), "
                                     "SUM(precorrect), SUM(presure), SUM(preskipped)";
    static const char* const kWrite = " SET done = $1, tasksdone = $2, answered = $3, correct = $4, sure = $5, skipped = $6, "
                                      "preanswered = $7, precorrect = $8, presure = $9, preskipped = $10, score = $11 WHERE id = $12";
    // Prepared names live as long as the connection, and preparing the same name twice is refused,
    // which prepare() turns into an abort; the flag keeps a second reset from doing that.
    if (!m_resetPrepared) {
        prepare("delete_answers", "DELETE FROM answers WHERE taskid = $1", 1);
        prepare("delete_preanswers", "DELETE FROM preanswers WHERE taskid = $1", 1);
        prepare("clear_task", "UPDATE task SET done = 0, taskskipped = 0, answered = 0, correct = 0, sure = 0, skipped = 0, "
                              "preanswered = 0, precorrect = 0, presure = 0, preskipped = 0, score = 0 WHERE id = $1",
                1);
        prepare("task_sums", (std::string(kSums) + " FROM task WHERE parentid = $1").c_str(), 1);
        prepare("skill_sums", (std::string(kSums) + ", SUM(tasksdone) FROM skill WHERE parentid = $1").c_str(), 1);
        prepare("goal_sums", (std::string(kSums) + ", SUM(tasksdone) FROM goal WHERE parentid = $1").c_str(), 1);
        prepare("write_skill", (std::string("UPDATE skill") + kWrite).c_str(), 12);
        prepare("write_goal", (std::string("UPDATE goal") + kWrite).c_str(), 12);
        prepare("write_course", (std::string("UPDATE course") + kWrite).c_str(), 12);
        m_resetPrepared = true;
    }
    bool ok = command("BEGIN");
    // Once any statement fails, the rest are skipped but the loop runs on so the failure falls
    // through to the rollback.
    for (const auto& [id, unused] : tasks) {
        for (const char* statement : {"delete_answers", "delete_preanswers", "clear_task"}) {
            if (!ok)
                break;
            ok = Rows(m_conn, statement, {id}).ok();
        }
    }
    // Order matters: skills sum the freshly cleared tasks, goals sum the skills just written, and
    // courses sum those goals, all inside the same transaction.
    for (const auto& [id, children] : skills)
        ok = ok && rollUp("task_sums", "write_skill", id, false, children);
    for (const auto& [id, children] : goals)
        ok = ok && rollUp("skill_sums", "write_goal", id, true, children);
    for (const auto& [id, children] : courses)
        ok = ok && rollUp("goal_sums", "write_course", id, true, children);
    ok = ok && command("COMMIT");
    // Any failure, including a failed COMMIT, ends with ROLLBACK so no partial reset remains.
    if (!ok)
        command("ROLLBACK");
    return ok;
}
