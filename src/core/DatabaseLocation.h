#pragma once

#include "core/db/Database.h"

#include <QString>

#include <memory>

// The training centre's server, as this seat is told of it: CORVANTIS_CENTRE when set,
// else the settings store's value Centre under "Tutor 1.0". A libpq connection string
// ("host=... dbname=...") or a service ("service=centre"); empty without a centre.
// A setting that carries a password is refused (`refusal` says why): passwords belong
// in libpq's own files, never in a setting or a command line.
struct CentreSetting {
    QString connection;
    QString refusal;
    bool active() const { return !connection.isEmpty() || !refusal.isEmpty(); }
};
CentreSetting CentreServer();
// For as long as it lives, the centre is reached through `connection` in place of the
// seat's own setting: the manager's login, for an act that is the manager's. A password
// given in memory for `connection` is forgotten with it.
class CentreActingAs {
public:
    explicit CentreActingAs(const QString& connection);
    ~CentreActingAs();
    CentreActingAs(const CentreActingAs&) = delete;
    CentreActingAs& operator=(const CentreActingAs&) = delete;

private:
    QString m_before;
};
// Names the centre's server in this seat's settings store; an empty text forgets it.
// False, with `refusal`, for a connection that carries a password.
bool SetCentreServer(const QString& connection, QString* refusal = nullptr);
// Why a connection string cannot name the centre; empty when it can.
QString CentreConnectionRefusal(const QString& connection);

// Where a database that the program names by its file lives. Without a centre every
// database is its file. With one, a journal ("Journal.mdb") and a course database
// ("Course.mdb") are schemas on the centre's server, named after the file's directory
// as the roster and the course registrations name it, so that every seat reaches the
// same schema by the same path. Everything above the engine layer goes through here.
class DatabaseLocation {
public:
    enum class Kind { File, Server, Refused };

    // Decided once, here, from the path and the centre setting.
    static DatabaseLocation Of(const QString& path);
    static DatabaseLocation File(const QString& path);
    static DatabaseLocation OnServer(const QString& connection, const QString& schema);
    // The journal of the student whose directory is `studentDir`.
    static DatabaseLocation JournalIn(const QString& studentDir);

    Kind kind() const { return m_kind; }
    bool onServer() const { return m_kind == Kind::Server; }
    // The path the program named it by (a file, or the file it stands for).
    QString path() const { return m_path; }
    QString connection() const { return m_connection; }
    QString schema() const { return m_schema; }
    // A student's journal on the server (rather than a course database).
    bool isJournal() const;
    // The journal of the student whose directory is `dir` stays a file on this seat even
    // at a centre (a guest's, whose work is nobody's record).
    static void KeepOnSeat(const QString& dir);
    // What a message shows the student: the path, and the schema on the server.
    QString describe() const;
    // Why the centre's setting was refused (Kind::Refused).
    QString refusal() const { return m_refusal; }

    std::unique_ptr<Database> open(bool readOnly, EngineError& error) const;
    // A new, empty database (a file made, or a schema made when missing).
    std::unique_ptr<Database> create(EngineError& error) const;
    bool exists() const;
    // Removes the database (the file, or the schema with everything in it).
    bool remove(EngineError& error) const;
    // A journal on the server given the name that stands for `to` (a journal on the same
    // server), everything in it kept; fails where `to` exists. Files are never moved
    // here: a student's files move with their directory.
    bool moveOnServer(const DatabaseLocation& to, EngineError& error) const;

    // The schema that stands for the database file at `path` on a server.
    static QString SchemaFor(const QString& path);

private:
    bool isJournalSchema() const;

    Kind m_kind = Kind::File;
    QString m_path;
    QString m_connection;
    QString m_schema;
    QString m_refusal;
};

// A database the program names by its file exists where it lives.
bool UtilsDatabaseExists(const QString& path);
// Makes the database `to` a copy of `from`: a file of a file, a schema of a schema on the
// same server; whatever `to` held before is replaced. False with the engine's error.
bool UtilsCopyDatabase(const DatabaseLocation& from, const DatabaseLocation& to, EngineError& error);
