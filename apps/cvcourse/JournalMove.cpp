/*
 * Moves a student's journal database between the Journal.mdb file in the student's directory and
 * the training centre's server, and brings the centre's existing schemas up to date. Both moves
 * first go through centreJournal, which refuses when no centre connection is set. They then copy
 * the database through copied, which creates the target and copies the course schema into it; on a
 * server target it also adds missing tables, blanks passwords and shares the schema. A failed copy
 * removes the partly written target. UpgradeCentreSchemas lists the course_ and journal_ schemas
 * and then upgrades each of them in name order.
 */
#include "JournalMove.h"

#include "centre/CentreSetup.h"
#include "core/DatabaseLocation.h"
#include "core/Registry.h"
#include "core/db/Recordset.h"
#include "course/CourseSchema.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The directory is made absolute and cleaned, so the same directory given as a relative path or
// with ".." names one journal path.
QString journalIn(const QString& studentDir)
{
    return QDir(QDir::cleanPath(QFileInfo(studentDir).absoluteFilePath())).filePath(QStringLiteral("Journal.mdb"));
}

// The journal on the centre's server; false with `message` when no centre is named.
bool centreJournal(const QString& studentDir, DatabaseLocation& location, QString& message)
{
    const CentreSetting centre = CentreServer();
    if (centre.connection.isEmpty()) {
        // A refusal from CentreServer is passed on as it stands; without one, the message names
        // the two places a centre can be set.
        message = centre.refusal.isEmpty() ? QStringLiteral("no training centre is named (CORVANTIS_CENTRE, or the Centre setting)")
                                           : centre.refusal;
        return false;
    }
    // The centre's setting is used only for the check above; the location itself comes from the
    // journal file's path through DatabaseLocation::Of.
    location = DatabaseLocation::Of(journalIn(studentDir));
    return true;
}

// The steps are chained with &&, so each runs only after the one before it succeeded, and
// error.detail holds the first failure.
bool copied(Database& from, const DatabaseLocation& to, QString& message)
{
    EngineError error;
    std::unique_ptr<Database> target = to.create(error);
    // On the centre the seats write it as its setup said, and its tables are made whole
    // here: a seat may not add the ones an older journal lacks.
    // No password and no hash of one stays in a journal on a centre's server: the server
    // checks who the student is (one the manager gives: cvcourse centre-password).
    if (target && CourseSchemaCopy(from, *target, error)
        && (!to.onServer()
            || (CourseSchemaAddMissingTables(*target, error)
                && target->execute(QStringLiteral("UPDATE Student SET Password = ''"), error)
                && ShareOnCentre(to.connection(), to.schema(), error))))
        return true;
    // The target is released before it is removed, so the half-written database is closed first. A
    // failed removal is ignored, so the message reports the copy's failure rather than the
    // cleanup's.
    target.reset();
    EngineError ignored;
    to.remove(ignored);
    message = QStringLiteral("could not copy the journal to %1: %2").arg(to.describe(), error.detail);
    return false;
}

} // namespace

bool MoveJournalIn(const QString& studentDir, const QString& courseKey, QString& message)
{
    DatabaseLocation target;
    if (!centreJournal(studentDir, target, message))
        return false;
    const QString file = journalIn(studentDir);
    EngineError error;
    std::unique_ptr<Database> source = Database::open(file, true, error);
    if (!source) {
        message = QStringLiteral("%1 cannot be read: %2").arg(file, error.detail);
        return false;
    }
    // The check comes before copying, so a journal already on the server is never written over.
    if (target.exists()) {
        message = QStringLiteral("%1 is on the training centre's server already").arg(target.describe());
        return false;
    }
    if (!copied(*source, target, message))
        return false;
    // From here the journal is on the server. A roster failure below still returns false, but the
    // message keeps this text, so the caller sees that the move itself happened.
    message = QStringLiteral("moved %1 to %2").arg(file, target.describe());
    // With no course key, the move alone counts as success.
    if (courseKey.isEmpty())
        return true;
    // Only the first Student row is read. No row, an unreadable column or an empty ID counts as a
    // journal that names no student.
    std::unique_ptr<Recordset> student = source->openRecordset(QStringLiteral("SELECT StudentID, Name FROM Student"), error);
    QVariant id;
    QVariant name;
    if (!student || student->eof() || !student->value(QStringLiteral("StudentID"), id) || !student->value(QStringLiteral("Name"), name)
        || id.toString().isEmpty()) {
        message += QStringLiteral("; the journal names no student to put on the roster");
        return false;
    }
    Registry registry;
    registry.LetCourseID(courseKey);
    // SetStudentID is tried first, and AddStudent runs only when that fails, so a student already
    // on the roster is not added again. The journal's directory is passed as the student's path.
    if (!registry.SetStudentID(id.toString()) && !registry.AddStudent(id.toString(), name.toString(), QFileInfo(file).path())) {
        message += QStringLiteral("; %1 could not join the roster of %2").arg(id.toString(), courseKey);
        return false;
    }
    message += QStringLiteral("; %1 is on the roster of %2").arg(id.toString(), courseKey);
    // The hint about passwords is added only when the centre is set up, because the copy blanked
    // every password on the server.
    if (CentreIsSetUp(target.connection()))
        message += QStringLiteral("; %1 signs in once given a password (cvcourse centre-password %2 %1)").arg(id.toString(), courseKey);
    return true;
}

bool MoveJournalOut(const QString& studentDir, const QString& file, QString& message)
{
    DatabaseLocation source;
    if (!centreJournal(studentDir, source, message))
        return false;
    // The file is never replaced: an existing path is refused before anything is opened.
    if (QFileInfo::exists(file)) {
        message = QStringLiteral("%1 exists: the journal is written to a new file only").arg(file);
        return false;
    }
    EngineError error;
    std::unique_ptr<Database> journal = source.open(true, error);
    // A login that may not read the journal sees none of its tables: asked for its
    // student first, rather than writing an empty file.
    std::unique_ptr<Recordset> student =
        journal ? journal->openRecordset(QStringLiteral("SELECT StudentID, Name FROM Student"), error) : nullptr;
    if (!student) {
        message = QStringLiteral("%1 cannot be read: %2").arg(source.describe(), error.detail);
        return false;
    }
    QVariant id;
    QVariant name;
    const bool named = !student->eof() && student->value(QStringLiteral("StudentID"), id) && student->value(QStringLiteral("Name"), name);
    // The recordset is released before the same journal is copied.
    student.reset();
    // A file target is not on a server, so copied only copies the schema; passwords and sharing
    // are left as they are.
    if (!copied(*journal, DatabaseLocation::File(file), message))
        return false;
    // A journal without a student row is still written; the message says so.
    message = named ? QStringLiteral("wrote the journal of %1 (%2), %3, to %4").arg(id.toString(), name.toString(), source.describe(), file)
                    : QStringLiteral("wrote %1, which names no student, to %2").arg(source.describe(), file);
    return true;
}

bool UpgradeCentreSchemas(const QString& connection, QString& message)
{
    EngineError error;
    QStringList schemas;
    {
        // The block scope closes the connection to the centre schema and its recordset before any
        // listed schema is opened.
        std::unique_ptr<Database> centre = Database::openOnServer(connection, QStringLiteral("centre"), true, error);
        std::unique_ptr<Recordset> rows =
            centre ? centre->openRecordset(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE ?1 OR nspname LIKE ?2 "
                                                          "ORDER BY nspname"),
                                           error, {QStringLiteral("course\\_%"), QStringLiteral("journal\\_%")})
                   : nullptr;
        for (; rows && !rows->eof(); rows->moveNext()) {
            QVariant name;
            // A row whose name cannot be read is skipped.
            if (rows->value(QStringLiteral("nspname"), name))
                schemas.append(name.toString());
        }
        // A null recordset here means the listing query failed, not that the list was empty.
        if (!rows) {
            message = QStringLiteral("could not list the centre's courses and journals: ") + error.detail;
            return false;
        }
    }
    for (const QString& schema : std::as_const(schemas)) {
        std::unique_ptr<Database> db = Database::openOnServer(connection, schema, false, error);
        // The first schema that fails stops the loop; the ones before it stay upgraded, and the
        // message names only the failing one.
        if (!db || !CourseSchemaAddMissingTables(*db, error) || !ShareOnCentre(connection, schema, error)) {
            message = QStringLiteral("could not bring %1 up to date: %2").arg(schema, error.detail);
            return false;
        }
    }
    // Only exactly one gets the singular; zero reads "0 courses and journals up to date".
    message = schemas.size() == 1 ? QStringLiteral("1 course or journal up to date")
                                  : QStringLiteral("%1 courses and journals up to date").arg(schemas.size());
    return true;
}
