/*
 * Backs up a PostgreSQL centre database into one tar file and restores from it, either the whole
 * centre or a single journal schema. The tar holds a custom-format pg_dump and a JSON list of the
 * centre's roles. BackUpCentre reads the roles and runs pg_dump under one exported snapshot, then
 * builds the tar under a .partial name and renames it onto the target. RestoreCentre refuses a
 * database that already holds a centre, makes the roles before pg_restore, then grants again and
 * clears every password. RestoreJournalFromBackup moves the current journal to the trash, restores
 * only that schema, and puts things back if pg_restore fails.
 */
#include "centre/CentreBackup.h"

#include "centre/CentreSetup.h"
#include "centre/CentreWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// The tar's only two members, stored under these bare names. unpack asks for exactly these, so an
// archive lacking either fails there.
const QString kDumpName = QStringLiteral("centre.dump");
const QString kRolesName = QStringLiteral("roles.json");

// PostgreSQL's own programs, of the newest version installed: pg_dump refuses a server
// newer than itself.
QString postgresProgram(const QString& name)
{
    // pg_config's bindir is tried first, then each /usr/lib/postgresql/<version>/bin, newest
    // first. The first directory holding an executable `name` wins. With none, the result is
    // empty, which runTool reports as the client programs not being installed.
    QStringList dirs;
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitCode() == 0)
        dirs << QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList installed = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The sort is numeric, so 16 comes before 9. A name that is not a number reads as 0 and goes
    // last.
    std::sort(installed.begin(), installed.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : std::as_const(installed))
        dirs << versions.filePath(version + QStringLiteral("/bin"));
    for (const QString& dir : std::as_const(dirs)) {
        const QFileInfo program(QDir(dir).filePath(name));
        if (program.isExecutable())
            return program.filePath();
    }
    return {};
}

// Runs one of PostgreSQL's programs or tar; false, with what it said, when it failed.
bool runTool(const QString& program, const QStringList& args, QString& message)
{
    if (program.isEmpty()) {
        message = QStringLiteral("PostgreSQL's client programs (pg_dump, pg_restore) are not installed");
        return false;
    }
    QProcess run;
    // With stderr merged into stdout, the failure message below carries whatever the tool printed
    // on either channel.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, args);
    // A large centre takes its time; a tool that never ends is still an error.
    if (!run.waitForFinished(6 * 60 * 60 * 1000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(run.readAll()).trimmed();
        // When the tool printed nothing, for instance because it never started, QProcess's
        // errorString gives the reason instead.
        message = QStringLiteral("%1 failed: %2").arg(QFileInfo(program).fileName(), said.isEmpty() ? run.errorString() : said);
        return false;
    }
    return true;
}

// The roles the centre grants to, and every role that is a member of one of them, with
// the memberships among them: what a restore makes again (without passwords).
QJsonArray readRoles(CentreWork& work)
{
    QJsonArray out;
    // The groups are the four role names kept in centre.roles. centre_roles adds every role that
    // is a direct member of one of them. The third column joins with commas the centre roles each
    // one belongs to, '' when none. Ordering by name keeps the JSON the same between backups of an
    // unchanged centre.
    const auto rows = work.rows(
        "WITH groups AS (SELECT unnest(ARRAY[seat, teacher, manager, student]) AS name FROM centre.roles), "
        "centre_roles AS (SELECT r.oid, r.rolname, r.rolcanlogin FROM pg_roles r WHERE r.rolname IN (SELECT name FROM groups) "
        "  OR EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
        "             WHERE m.member = r.oid AND g.rolname IN (SELECT name FROM groups))) "
        "SELECT c.rolname, c.rolcanlogin, "
        "  coalesce((SELECT string_agg(g.rolname, ',' ORDER BY g.rolname) FROM pg_auth_members m "
        "            JOIN centre_roles g ON g.oid = m.roleid WHERE m.member = c.oid), '') "
        "FROM centre_roles c ORDER BY c.rolname");
    for (const auto& row : rows) {
        QJsonArray memberOf;
        // Splitting '' yields one empty piece, which is skipped, so a role in no group gets
        // memberOf [].
        for (const QByteArray& group : row[2].split(','))
            if (!group.isEmpty())
                memberOf.append(QString::fromUtf8(group));
        // rolcanlogin arrives as text, and only "t" counts as true.
        out.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(row[0])},
                               {QStringLiteral("login"), row[1] == "t"},
                               {QStringLiteral("memberOf"), memberOf}});
    }
    return out;
}

// The backup's two parts unpacked into `dir`.
bool unpack(const QString& file, const QTemporaryDir& dir, QString& message)
{
    if (!QFileInfo(file).isFile()) {
        message = QStringLiteral("%1 is not a backup file").arg(file);
        return false;
    }
    // Naming both members makes tar fail on an archive missing either, and nothing else in the
    // archive is extracted.
    if (!runTool(QStringLiteral("tar"), {QStringLiteral("-xf"), file, QStringLiteral("-C"), dir.path(), kDumpName, kRolesName}, message)) {
        message = QStringLiteral("%1 is not a centre's backup: %2").arg(file, message);
        return false;
    }
    return true;
}

// Two passes: every role exists before any GRANT, because a role may be a member of one listed
// after it. A role that already exists is left as it is, login or not. Success is whatever
// work.ok() reports after every command.
bool makeRoles(CentreWork& work, const QJsonArray& roles)
{
    for (const QJsonValue& value : roles) {
        const QByteArray name = value[QStringLiteral("name")].toString().toUtf8();
        if (!work.column("SELECT 1 FROM pg_roles WHERE rolname = $1", {name}).isEmpty())
            continue;
        work.command("CREATE ROLE " + work.quoted(name) + (value[QStringLiteral("login")].toBool() ? " LOGIN" : " NOLOGIN"));
    }
    for (const QJsonValue& value : roles) {
        const QByteArray name = value[QStringLiteral("name")].toString().toUtf8();
        for (const QJsonValue& group : value[QStringLiteral("memberOf")].toArray())
            work.command("GRANT " + work.quoted(group.toString().toUtf8()) + " TO " + work.quoted(name));
    }
    return work.ok();
}

} // namespace

bool BackUpCentre(const QString& connection, const QString& file, QString& message)
{
    CentreWork work(connection);
    // One snapshot for the roles read here and for everything pg_dump reads, held while
    // pg_dump runs.
    work.command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const QByteArray snapshot = work.column("SELECT pg_export_snapshot()").value(0);
    // Roles are read only if BEGIN and the export succeeded.
    const QJsonArray roles = work.ok() ? readRoles(work) : QJsonArray();
    if (!work.ok()) {
        message = QStringLiteral("could not read the centre: ") + work.error().detail;
        return false;
    }
    QTemporaryDir parts;
    if (!parts.isValid()) {
        message = QStringLiteral("no room for the backup's parts: ") + parts.errorString();
        return false;
    }
    // roles.json goes beside the dump in `parts`, so tar -C packs both under bare names.
    QFile rolesFile(QDir(parts.path()).filePath(kRolesName));
    if (!rolesFile.open(QIODevice::WriteOnly)
        || rolesFile.write(QJsonDocument(QJsonObject{{QStringLiteral("roles"), roles}}).toJson()) < 0) {
        message = QStringLiteral("could not write the roles: ") + rolesFile.errorString();
        return false;
    }
    rolesFile.close();
    // --snapshot makes pg_dump read exactly what readRoles saw. The custom format is what
    // pg_restore --list and --schema need later.
    if (!runTool(postgresProgram(QStringLiteral("pg_dump")),
                 {QStringLiteral("--format=custom"), QStringLiteral("--snapshot=") + QString::fromLatin1(snapshot),
                  QStringLiteral("--file=") + QDir(parts.path()).filePath(kDumpName), QStringLiteral("--dbname=") + connection},
                 message))
        return false;
    work.finish();
    // The file is replaced whole or not at all: a backup cut short must not pass for one.
    const QString partial = file + QStringLiteral(".partial");
    // A partial file left by an earlier failed run is removed first, so tar starts from nothing.
    QFile::remove(partial);
    if (!runTool(QStringLiteral("tar"), {QStringLiteral("-cf"), partial, QStringLiteral("-C"), parts.path(), kDumpName, kRolesName}, message))
        return false;
    // QFile::rename does not overwrite, so the old backup is removed just before the rename.
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        message = QStringLiteral("could not write %1").arg(file);
        return false;
    }
    message = QStringLiteral("the centre is backed up in %1 (%2 roles, no passwords)").arg(file).arg(roles.size());
    return true;
}

bool RestoreCentre(const QString& connection, const QString& file, QString& message, QStringList* needPassword)
{
    QTemporaryDir parts;
    if (!unpack(file, parts, message))
        return false;
    QFile rolesFile(QDir(parts.path()).filePath(kRolesName));
    // If roles.json cannot be opened, the roles come out as an empty array and makeRoles makes
    // none.
    const QJsonArray roles = rolesFile.open(QIODevice::ReadOnly)
                                 ? QJsonDocument::fromJson(rolesFile.readAll())[QStringLiteral("roles")].toArray()
                                 : QJsonArray();
    CentreWork work(connection);
    // "Empty" means no schema named centre and none whose name starts with course_, journal_ or
    // trash_ (~ is a regular-expression match).
    const bool empty = work.column("SELECT 1 FROM pg_namespace WHERE nspname = 'centre' OR nspname ~ '^(course|journal|trash)_'")
                           .isEmpty();
    if (!work.ok()) {
        message = QStringLiteral("could not reach the centre: ") + work.error().detail;
        return false;
    }
    if (!empty) {
        message = QStringLiteral("the centre's database is not empty: a backup is restored onto a new centre's database "
                                 "(one student's journal: centre-restore FILE --journal SCHEMA)");
        return false;
    }
    // Roles come before pg_restore so that the dump's grants name roles that exist.
    if (!makeRoles(work, roles)) {
        message = QStringLiteral("could not make the centre's roles: ") + work.error().detail;
        return false;
    }
    // Everything is owned by whoever restores, as it was by whoever set the centre up.
    if (!runTool(postgresProgram(QStringLiteral("pg_restore")),
                 {QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                  QStringLiteral("--dbname=") + connection, QDir(parts.path()).filePath(kDumpName)},
                 message))
        return false;
    // What belongs to the database itself (who may connect) is not in a dump; the
    // setup's grants give it again. No login has a password now.
    work.command("BEGIN");
    // The grants and the password reset run in one transaction, committed by finish() below.
    work.command("SELECT centre.grant_roles()");
    work.command("UPDATE centre.passwords SET state = 'none'");
    // Each student with a login in centre.passwords, as "coursefolded studentid", in roster order.
    const auto students = work.rows("SELECT s.coursefolded, s.studentid FROM centre.students s "
                                    "JOIN centre.passwords p ON p.login = s.login ORDER BY s.rowid");
    // Every login in centre.passwords, so the role loop below skips logins already listed as
    // students.
    const QVector<QByteArray> studentLogins = work.column("SELECT login FROM centre.passwords");
    if (!work.finish()) {
        message = QStringLiteral("the centre is restored, but its grants are not: ") + work.error().detail;
        return false;
    }
    // Reached only once the restore and the grants have both succeeded.
    ForgetCentreSetUps();
    // needPassword is optional: with null, no list is built.
    if (needPassword) {
        needPassword->clear();
        for (const auto& row : students)
            needPassword->append(QString::fromUtf8(row[0]) + QLatin1Char(' ') + QString::fromUtf8(row[1]));
        // The seats', the teacher's and the manager's logins.
        for (const QJsonValue& role : roles) {
            const QString name = role[QStringLiteral("name")].toString();
            // Only roles that can log in and are not a student's login are listed by name.
            if (role[QStringLiteral("login")].toBool() && !studentLogins.contains(name.toUtf8()))
                needPassword->append(name);
        }
    }
    message = QStringLiteral("the centre is restored from %1").arg(file);
    return true;
}

bool RestoreJournalFromBackup(const QString& connection, const QString& file, const QString& journal, QString& message)
{
    QTemporaryDir parts;
    if (!unpack(file, parts, message))
        return false;
    const QString dump = QDir(parts.path()).filePath(kDumpName);
    const QString pgRestore = postgresProgram(QStringLiteral("pg_restore"));
    QProcess list;
    // --list prints the dump's contents. The trailing space keeps journal_1 from matching a line
    // for journal_10. If pg_restore cannot start or takes over 600000 ms (ten minutes), the
    // journal counts as not found.
    list.start(pgRestore, {QStringLiteral("--list"), dump});
    if (!list.waitForFinished(600000)
        || !QString::fromUtf8(list.readAllStandardOutput()).contains(QStringLiteral(" SCHEMA - ") + journal + QLatin1Char(' '))) {
        message = QStringLiteral("%1 holds no journal %2").arg(file, journal);
        return false;
    }
    // The journal there now goes to the trash, as a removal would put it, its student
    // staying on the roster.
    CentreWork work(connection);
    const QByteArray name = journal.toUtf8();
    work.command("BEGIN");
    QByteArray trashed;
    // Only an existing schema of that name is trashed, so `trashed` stays empty for a journal not
    // present now.
    if (!work.column("SELECT 1 FROM pg_namespace WHERE nspname = $1", {name}).isEmpty()) {
        work.command("SELECT centre.check_not_signed_in($1)", {name});
        // The trash name comes from a sequence: nextval 7 gives trash_7.
        trashed = "trash_" + work.column("SELECT nextval('centre.trash_numbers')").value(0);
        work.command("ALTER SCHEMA " + work.quoted(name) + " RENAME TO " + work.quoted(trashed));
        // The LEFT JOIN from a single row writes the trash record even when no student has this
        // login, with the student's columns null.
        work.command("INSERT INTO centre.trash (trashed, journal, course_folded, student_id, folded, name, path) "
                     "SELECT $1, $2, s.coursefolded, s.studentid, s.folded, s.name, s.path FROM (SELECT 1) AS one "
                     "LEFT JOIN centre.students s ON s.login = $2",
                     {trashed, name});
    }
    // pg_restore brings what is in a schema, not the schema itself.
    work.command("CREATE SCHEMA " + work.quoted(name));
    // Trashing and creating the empty schema commit together, so a failure here leaves the current
    // journal where it was.
    if (!work.finish()) {
        message = QStringLiteral("could not put %1 aside: %2").arg(journal, work.error().detail);
        return false;
    }
    // --schema limits the restore to the journal. Its objects go into the empty schema just
    // created.
    if (!runTool(pgRestore,
                 {QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                  QStringLiteral("--schema=") + journal, QStringLiteral("--dbname=") + connection, dump},
                 message)) {
        // A fresh connection undoes the step before: it drops the new schema and, if one was
        // trashed, renames it back and deletes its trash record. The message is left as runTool
        // set it.
        CentreWork undo(connection);
        undo.command("BEGIN");
        undo.command("DROP SCHEMA " + undo.quoted(name));
        if (!trashed.isEmpty()) {
            undo.command("ALTER SCHEMA " + undo.quoted(trashed) + " RENAME TO " + undo.quoted(name));
            undo.command("DELETE FROM centre.trash WHERE trashed = $1", {trashed});
        }
        undo.finish();
        return false;
    }
    EngineError error;
    if (!ShareOnCentre(connection, journal, error)) {
        message = QStringLiteral("%1 is back, but not yet given to its student: %2").arg(journal, error.detail);
        return false;
    }
    // The message names the trash schema only when an existing journal was replaced.
    message = trashed.isEmpty() ? QStringLiteral("%1 is restored from %2").arg(journal, file)
                                : QStringLiteral("%1 is restored from %2; the one it replaced is in the trash as %3")
                                      .arg(journal, file, QString::fromUtf8(trashed));
    return true;
}
