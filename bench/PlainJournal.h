#pragma once

#include <QString>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The yardstick the program is measured against: the same journal rows read and written
// with plain sqlite3 statements (each prepared once; the statements of one walk, one
// look-up or one reset in one transaction) into plain structs, with nothing of the
// program's own layers in between.
class PlainJournal {
public:
    struct Branch {
        int id = 0, parentId = 0, number = 0, contextId = 0, numChildren = 0, numTasks = 0, tasksDone = 0, score = 0;
        bool done = false, hasWorkbooks = false;
        std::string name, doneDate;
    };
    struct Task {
        int id = 0, parentId = 0, number = 0, score = 0, questions = 0;
        bool done = false, skipped = false;
        std::string name, doneDate, taskFile;
        std::vector<int> platforms, datafiles, answerPlatforms, answerDatafiles;
    };
    struct Tree {
        std::vector<Branch> goals, skills;
        std::vector<Task> tasks;
    };

    explicit PlainJournal(const QString& path);
    ~PlainJournal();
    PlainJournal(const PlainJournal&) = delete;
    PlainJournal& operator=(const PlainJournal&) = delete;
    bool isOpen() const { return m_db != nullptr; }

    // Every goal, skill and task row with the task's platform and datafile links, read
    // parent by parent as the tree is walked.
    Tree ReadTree();
    // The task's row and its skill's and goal's rows.
    bool ReadTaskWithAncestors(int taskId, Task& task, Branch& skill, Branch& goal);
    // Deletes every task's answers, clears every task's done mark and counts, and
    // rewrites each skill's, goal's and the course's progress row from its children's,
    // in one transaction.
    bool ResetAll();

private:
    sqlite3_stmt* prepare(const char* sql);
    static void readBranch(sqlite3_stmt* statement, Branch& branch);
    static void readTask(sqlite3_stmt* statement, Task& task);
    void readLinks(Task& task);
    bool rollUp(sqlite3_stmt* sums, sqlite3_stmt* write, int id, bool sumTasksDone, int numChildren);

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_goalsOf = nullptr;
    sqlite3_stmt* m_skillsOf = nullptr;
    sqlite3_stmt* m_tasksOf = nullptr;
    sqlite3_stmt* m_platformsOf = nullptr;
    sqlite3_stmt* m_datafilesOf = nullptr;
    sqlite3_stmt* m_task = nullptr;
    sqlite3_stmt* m_skill = nullptr;
    sqlite3_stmt* m_goal = nullptr;
};
