#pragma once

#include <QString>

// A private PostgreSQL server for one benchmark run, started with scripts/centre-server
// in a directory of its own and stopped (its directory removed) when this is destroyed.
// It listens on a Unix socket only: the figures are those of a seat on loopback.
class BenchServer {
public:
    explicit BenchServer(const QString& directory);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Starts it; false after printing why it could not.
    bool start();
    // The libpq connection string; empty until started.
    QString connection() const { return m_connection; }

    // Makes the schema `schema` a copy of the journal file at `journalPath`: the tables
    // as the program makes them, every row in the file's order, the counters moved past
    // the rows copied, and the planner's statistics gathered as the server's own
    // maintenance would have done after such a load. False after printing why.
    bool copyJournal(const QString& journalPath, const QString& schema) const;
    // Makes `to` a copy of the schema `from` on the server (replacing what `to` held).
    bool copySchema(const QString& from, const QString& to) const;

private:
    QString m_directory;
    QString m_connection;
    bool m_started = false;
};
