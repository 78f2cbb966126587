/*
 * Fills a CentreStatus from the centre's server inside one read-only transaction, then renders it
 * as JSON or as text lines. ReadCentreStatus first checks that the centre schema exists, then
 * whether centre.roles exists, which marks a finished setup. Without that table it lists only the
 * connected seats. With it, it also lists signed-in students, the trash and journals no roster row
 * names. toJson and toText only read the filled struct, and each shows the server's setup version
 * beside kCentreSetupVersion.
 */
#include "centre/CentreStatus.h"

#include "centre/CentreSetup.h"
#include "centre/CentreWork.h"

#include <QJsonArray>

namespace {

QString text(const QByteArray& utf8)
{
    return QString::fromUtf8(utf8);
}

// "1 seat", "2 seats".
QString counted(qsizetype n, const QString& one, const QString& many)
{
    // Zero takes the plural form, so counted(0, "seat", "seats") gives "0 seats".
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

} // namespace

bool ReadCentreStatus(const QString& connection, CentreStatus& status, QString& failure)
{
    // Resetting first means a false return leaves a default status, with setupVersion -1 and every
    // list empty.
    status = {};
    CentreWork work(connection);
    // One snapshot, so that the lists agree with each other.
    work.command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // column returns empty when the connection or BEGIN failed too, so work.ok() separates "no
    // centre here" from a failure and picks which text goes to failure.
    if (work.column("SELECT 1 FROM pg_namespace WHERE nspname = 'centre'").isEmpty()) {
        failure = work.ok() ? QStringLiteral("this server's database holds no training centre (cvcourse centre-setup)") : work.error().detail;
        return false;
    }
    // to_regclass yields NULL for a missing table, so no pg_class row matches. A centre schema
    // without roles counts as not set up, and setupVersion stays -1.
    const bool setUp = !work.column("SELECT 1 FROM pg_class WHERE oid = to_regclass('centre.roles')").isEmpty();
    if (setUp) {
        QString why;
        // The reason CentreSetupVersion may give is discarded; only its version is kept.
        status.setupVersion = CentreSetupVersion(connection, why);
    }
    // Lists every client backend on this database except this one, grouped by application name and
    // login. "(unnamed)" stands in for an empty name, count(*) is the number of connections, and
    // since is the earliest start, formatted to the minute.
    for (const auto& row : work.rows("SELECT coalesce(nullif(application_name, ''), '(unnamed)'), usename, count(*), "
                                     "to_char(min(backend_start), 'YYYY-MM-DD HH24:MI') FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                                     "AND backend_type = 'client backend' GROUP BY 1, 2 ORDER BY 1, 2"))
        status.seats.append({text(row[0]), text(row[1]), row[2].toInt(), text(row[3])});
    if (setUp) {
        // A student counts as signed in while any session runs as their login; each of their
        // distinct application names joins a comma-separated "at" text.
        for (const auto& row : work.rows("SELECT s.coursefolded, s.studentid, s.login, "
                                         "string_agg(DISTINCT coalesce(nullif(a.application_name, ''), '(unnamed)'), ', ') "
                                         "FROM centre.students s JOIN pg_stat_activity a ON a.usename = s.login "
                                         "GROUP BY 1, 2, 3 ORDER BY 1, 2"))
            status.signedIn.append({text(row[0]), text(row[1]), text(row[2]), text(row[3])});
        // Trash comes oldest first; NULL course, ID or name become empty texts rather than the
        // empty-on-NULL text from rows.
        for (const auto& row : work.rows("SELECT trashed, to_char(removed, 'YYYY-MM-DD HH24:MI'), coalesce(course_folded, ''), "
                                         "coalesce(student_id, ''), coalesce(name, '') FROM centre.trash ORDER BY removed"))
            status.trash.append({text(row[0]), text(row[1]), text(row[2]), text(row[3]), text(row[4])});
        // A journal_ schema is an orphan when no student names it, either by login or by
        // centre.journal_of of the path with trailing slashes stripped. NULLs are filtered out of
        // the list because NOT IN against a list holding NULL matches no schema.
        for (const QByteArray& schema :
             work.column("SELECT nspname FROM pg_namespace WHERE nspname ~ '^journal_' AND nspname NOT IN "
                         "(SELECT j FROM (SELECT coalesce(login, centre.journal_of(rtrim(path, '/'))) AS j "
                         "                FROM centre.students) AS named WHERE j IS NOT NULL) ORDER BY 1"))
            status.orphans.append(text(schema));
    }
    // finish commits only when every step succeeded; otherwise it rolls back, and the first
    // failure's detail becomes the reason.
    if (!work.finish()) {
        failure = work.error().detail;
        return false;
    }
    return true;
}

// Keys are fixed for readers of the JSON. Orphans go out as a plain string array, and
// programSetupVersion carries this program's own version so the two can be compared.
QJsonObject CentreStatus::toJson() const
{
    QJsonArray seatList;
    for (const Seat& seat : seats)
        seatList.append(QJsonObject{{QStringLiteral("application"), seat.application},
                                    {QStringLiteral("login"), seat.login},
                                    {QStringLiteral("connections"), seat.connections},
                                    {QStringLiteral("since"), seat.since}});
    QJsonArray signedInList;
    for (const SignedIn& student : signedIn)
        signedInList.append(QJsonObject{{QStringLiteral("course"), student.course},
                                        {QStringLiteral("studentId"), student.studentId},
                                        {QStringLiteral("login"), student.login},
                                        {QStringLiteral("at"), student.at}});
    QJsonArray trashList;
    for (const Trashed& item : trash)
        trashList.append(QJsonObject{{QStringLiteral("trashed"), item.trashed},
                                     {QStringLiteral("removed"), item.removed},
                                     {QStringLiteral("course"), item.course},
                                     {QStringLiteral("studentId"), item.studentId},
                                     {QStringLiteral("name"), item.name}});
    return QJsonObject{{QStringLiteral("setupVersion"), setupVersion},
                       {QStringLiteral("programSetupVersion"), kCentreSetupVersion},
                       {QStringLiteral("connections"), seatList},
                       {QStringLiteral("signedIn"), signedInList},
                       {QStringLiteral("orphans"), QJsonArray::fromStringList(orphans)},
                       {QStringLiteral("trash"), trashList}};
}

QString CentreStatus::toText() const
{
    QStringList lines;
    // A negative version means the centre was never set up. Any difference between the two
    // versions, in either direction, adds the upgrade hint.
    if (setupVersion < 0)
        lines << QStringLiteral("Setup: none (cvcourse centre-setup); this program's setup is version %1").arg(kCentreSetupVersion);
    else
        lines << QStringLiteral("Setup: version %1; this program's: version %2%3")
                     .arg(setupVersion)
                     .arg(kCentreSetupVersion)
                     .arg(setupVersion == kCentreSetupVersion ? QString()
                                                              : QStringLiteral(" (run cvcourse centre-setup of the newer version, "
                                                                               "then bring every seat to it)"));
    lines << QStringLiteral("Connected now: %1").arg(counted(seats.size(), QStringLiteral("seat or program"), QStringLiteral("seats or programs")));
    for (const Seat& seat : seats)
        lines << QStringLiteral("  %1\tas %2\t%3 since %4")
                     .arg(seat.application, seat.login, counted(seat.connections, QStringLiteral("connection"), QStringLiteral("connections")), seat.since);
    lines << QStringLiteral("Signed in: %1").arg(counted(signedIn.size(), QStringLiteral("student"), QStringLiteral("students")));
    for (const SignedIn& student : signedIn)
        lines << QStringLiteral("  %1 %2\tat %3\t(journal %4)").arg(student.course, student.studentId, student.at, student.login);
    // The orphan count is a bare number, not a counted() phrase.
    lines << QStringLiteral("Journals no roster row names: %1").arg(orphans.size());
    for (const QString& orphan : orphans)
        lines << QStringLiteral("  ") + orphan;
    lines << QStringLiteral("Trash: %1").arg(counted(trash.size(), QStringLiteral("journal"), QStringLiteral("journals")));
    for (const Trashed& item : trash)
        lines << QStringLiteral("  %1\tremoved %2\t%3 %4\t%5").arg(item.trashed, item.removed, item.course, item.studentId, item.name);
    // Lines join with '\n' and no newline follows the last.
    return lines.join(QLatin1Char('\n'));
}
