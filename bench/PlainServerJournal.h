#pragma once

#include "PlainJournal.h"

#include <QString>

#include <vector>

struct pg_conn;

// The yardstick on a server: the same journal rows as PlainJournal reads and writes, in
// one schema of the server, with plain libpq calls (each statement prepared once on the
// connection; the statements of one walk, one look-up or one reset in one transaction)
// into the same plain structs.
class PlainServerJournal {
public:
    PlainServerJournal(const QString& connection, const QString& schema);
    ~PlainServerJournal();
    PlainServerJournal(const PlainServerJournal&) = delete;
    PlainServerJournal& operator=(const PlainServerJournal&) = delete;
    bool isOpen() const { return m_conn != nullptr; }

    PlainJournal::Tree ReadTree();
    bool ReadTaskWithAncestors(int taskId, PlainJournal::Task& task, PlainJournal::Branch& skill, PlainJournal::Branch& goal);
    bool ResetAll();

private:
    class Rows;
    // Prepares `sql` under a name of its own; aborts the run when the server refuses it.
    const char* prepare(const char* name, const char* sql, int parameters);
    bool command(const char* sql);
    static void readBranch(const Rows& rows, int row, PlainJournal::Branch& branch);
    static void readTask(const Rows& rows, int row, PlainJournal::Task& task);
    void readLinks(PlainJournal::Task& task);
    bool rollUp(const char* sums, const char* write, int id, bool sumTasksDone, int numChildren);
    std::vector<std::pair<int, int>> idsAndChildren(const char* sql);

    pg_conn* m_conn = nullptr;
    bool m_resetPrepared = false;
};
