/*
 * Registers a built course directory in the settings store, takes a course out of it, or lists the
 * registered courses, all from the terminal. Registering and unregistering first check
 * CentreServer() to decide whether this seat works alone or through a training centre. Each entry
 * point installs a ConsoleScreen with UtilsSetScreen, so any prompt the store raises prints to
 * stderr and takes its default answer, and sets the screen back to null on every return after
 * that. Registering reads CourseID and Name from the directory's Course.mdb, puts that database on
 * the centre's server when asked, then updates or adds the Registry entry.
 */
#include "CourseRegistration.h"

#include "centre/CentreSetup.h"
#include "core/DatabaseLocation.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "core/SettingsStore.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/CourseSchema.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The store reports its troubles as the program would, in message boxes; here they
// go to the terminal and take the default answer.
class ConsoleScreen : public Screen {
public:
    Reply show(const Prompt& prompt) override
    {
        // An untitled prompt is labelled by its kind instead, so the line always has something
        // before the colon.
        std::fprintf(stderr, "%s: %s\n", qPrintable(prompt.title.isEmpty() ? prompt.kind : prompt.title), qPrintable(prompt.text));
        Reply reply;
        // Nobody can answer on a terminal, so the reply is the default button of whatever buttons
        // the prompt offered.
        reply.button = UtilsDefaultButton(prompt.buttons);
        return reply;
    }
};

// Reads only the first row of Course. Fails when the database will not open, the query fails, the
// table is empty or either column cannot be read.
bool readCourseRow(const QString& database, QString& courseId, QString& name, QString& message)
{
    EngineError error;
    std::unique_ptr<Database> db = Database::open(database, true, error);
    std::unique_ptr<Recordset> row = db ? db->openRecordset(QStringLiteral("SELECT CourseID, Name FROM Course"), error) : nullptr;
    QVariant id;
    QVariant title;
    if (!row || row->eof() || !row->value(QStringLiteral("CourseID"), id) || !row->value(QStringLiteral("Name"), title)) {
        // The engine's detail is appended only when it reported a failure. An empty table gives
        // just "is not a course database".
        message = QStringLiteral("%1 is not a course database%2").arg(database, error.failed() ? QStringLiteral(": ") + error.detail : QString());
        return false;
    }
    courseId = id.toString();
    name = title.toString();
    return true;
}

// The course database copied onto the centre's server, replacing what was there.
bool putOnCentre(const QString& database, QString& message)
{
    const DatabaseLocation target = DatabaseLocation::Of(database);
    EngineError error;
    std::unique_ptr<Database> source = Database::open(database, true, error);
    std::unique_ptr<Database> copy;
    // The old copy is removed before a new one is created. If the removal fails, copy stays null
    // and the failure branch below reports it.
    if (source && target.remove(error))
        copy = target.create(error);
    // The seats read it as the centre's setup said (nothing where it was never set up),
    // with every table a journal copied from it needs: a seat may not add them.
    if (!copy || !CourseSchemaCopy(*source, *copy, error) || !CourseSchemaAddMissingTables(*copy, error)
        || !ShareOnCentre(target.connection(), target.schema(), error)) {
        message = QStringLiteral("could not put %1 on the training centre's server: %2").arg(database, error.detail);
        // The partial copy is released before the target is removed again, so nothing half-built
        // stays on the server. The second removal's error is ignored so that message keeps the
        // first failure.
        copy.reset();
        EngineError ignored;
        target.remove(ignored);
        return false;
    }
    return true;
}

} // namespace

bool RegisterCourse(const QString& courseDir, const QString& key, bool onlyIfNew, QString& message, bool onCentre)
{
    const CentreSetting centre = CentreServer();
    // A centre registration needs a named centre, and a seat that has a centre may only register
    // there.
    if (onCentre && centre.connection.isEmpty()) {
        message = centre.refusal.isEmpty() ? QStringLiteral("no training centre is named (CORVANTIS_CENTRE, or the Centre setting)")
                                           : centre.refusal;
        return false;
    }
    if (!onCentre && !centre.connection.isEmpty()) {
        message = QStringLiteral("this seat belongs to a training centre: register courses there with --centre");
        return false;
    }
    const QString store = onCentre ? QStringLiteral("the training centre's server") : SettingsStore::location();
    ConsoleScreen console;
    UtilsSetScreen(&console);
    // Stores one absolute spelling of the path: "courses/../Excel" run from /home/t becomes
    // /home/t/Excel.
    const QString dir = QDir::cleanPath(QFileInfo(courseDir).absoluteFilePath());
    QString courseId;
    QString name;
    const bool read = readCourseRow(QDir(dir).filePath(QStringLiteral("Course.mdb")), courseId, name, message);
    if (read) {
        const QString entry = key.isEmpty() ? courseId : key;
        // The comparison ignores case, so key "xl101" against CourseID "XL101" gives no warning. A
        // mismatch only warns; the entry is still written.
        if (entry.compare(courseId, Qt::CaseInsensitive) != 0)
            std::fprintf(stderr, "warning: the workshop looks a course up by its CourseID %s, not by %s\n",
                         qPrintable(courseId), qPrintable(entry));
        const QString labs = QDir(dir).filePath(QStringLiteral("LabFiles"));
        const QString answers = QDir(dir).filePath(QStringLiteral("Answers"));
        Registry registry;
        // True when the key already exists, so done also tells the update branch from the add
        // branch.
        bool done = registry.SetCourseID(entry);
        if (done && onlyIfNew) {
            message = QStringLiteral("%1 is already registered in %2").arg(entry, store);
            UtilsSetScreen(nullptr);
            return true;
        }
        // The database is copied before the registry is written, so a failed copy leaves the
        // registration untouched.
        if (onCentre && !putOnCentre(QDir(dir).filePath(QStringLiteral("Course.mdb")), message)) {
            UtilsSetScreen(nullptr);
            return false;
        }
        if (done) {
            registry.SetCourseName(name);
            registry.SetCoursePath(dir);
            registry.SetLabsPath(labs);
            registry.SetAnswersPath(answers);
        } else {
            done = registry.AddCourse(entry, name, dir, labs, answers);
        }
        message = done ? QStringLiteral("registered %1 (%2) at %3 in %4").arg(entry, name, dir, store)
                       : QStringLiteral("could not register %1 in %2").arg(entry, store);
        UtilsSetScreen(nullptr);
        return done;
    }
    // A failed read has already set message.
    UtilsSetScreen(nullptr);
    return false;
}

bool UnregisterCourse(const QString& key, QString& message)
{
    if (!CentreServer().connection.isEmpty()) {
        message = QStringLiteral("this seat belongs to a training centre: its courses are the centre's");
        return false;
    }
    ConsoleScreen console;
    UtilsSetScreen(&console);
    Registry registry;
    const bool registered = registry.SetCourseID(key);
    // DelCourse is tried only for a key that exists.
    const bool removed = registered && registry.DelCourse(key);
    UtilsSetScreen(nullptr);
    if (!registered)
        message = QStringLiteral("%1 is not registered in %2").arg(key, SettingsStore::location());
    else
        message = removed ? QStringLiteral("unregistered %1 from %2").arg(key, SettingsStore::location())
                          : QStringLiteral("could not unregister %1 from %2").arg(key, SettingsStore::location());
    return removed;
}

QList<RegisteredCourse> RegisteredCourses()
{
    ConsoleScreen console;
    UtilsSetScreen(&console);
    QList<RegisteredCourse> courses;
    Registry registry;
    // Indices start at 1 and run until the first empty key.
    for (int n = 1;; ++n) {
        const QString key = registry.GetCourseID(n);
        if (key.isEmpty())
            break;
        // Other keys beside the courses (the tutor's settings, the records') have no name.
        if (registry.SetCourseID(key) && !registry.CourseName().isEmpty())
            courses.append({key, registry.CoursePath()});
    }
    UtilsSetScreen(nullptr);
    return courses;
}
