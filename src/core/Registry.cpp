/*
 * Reads and writes the installation's settings through a SettingsStore, in keys under a fixed root
 * chosen by kind: tutor, root (the courses), one course, a course's students, one student, and
 * platform paths. Registry's public members each name a value and a kind and pass them to State,
 * which keeps at most one key open and reuses it while the kind and the IDs it depends on stay the
 * same; changing the course or student ID closes it. When a centre server is configured, student
 * values, some course values, and the listing, creation and deletion of courses and students go to
 * CentreRoster instead. Its result codes land in lastResult just like the store's. Directory
 * readers can check for a marker file and let the user locate another directory, then store the
 * one chosen.
 */
#include "core/Registry.h"

#include "centre/CentreRoster.h"
#include "core/DatabaseLocation.h"
#include "core/CourseInfo.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "core/SettingsStore.h"

#include <QDir>

namespace {

// Every key except the desktop one lies under this path; keyPath joins a subkey name to it with
// the store's separator.
const QString kRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis");
const QString kDesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");
// Switches are stored as these texts; isTrue compares without case, so any other stored text reads
// as false.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// What readers of the settings hand the store: values longer than this (with their
// terminating NUL) cannot be read, nor subkey names longer than the name buffer.
constexpr int kValueBuffer = 1024;
constexpr int kNameBuffer = 128;
// Help context handed to DialogsLocate when getPath asks the user to find a directory.
constexpr int kLocateHelpContext = 1098;

QString keyPath(const QString& below)
{
    return kRoot + SettingsStore::kSeparator + below;
}

// Values are stored as text with a terminating NUL, as the installation tools write them.
QByteArray storedText(const QString& text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

// Data shorter than 2 bytes reads as empty; otherwise the text ends at the first NUL, or at the
// end of the data when none is stored.
QString textOf(const QByteArray& data)
{
    if (data.size() < 2)
        return QString();
    const qsizetype end = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), end < 0 ? data.size() : end);
}

bool isTrue(const QString& text)
{
    return text.compare(kTrue, Qt::CaseInsensitive) == 0;
}

// Names the failed operation by the store call's name, e.g. "RegOpenKeyEx() returned error code"
// and the number.
void reportResult(const char* operation, int result)
{
    UtilsDebugMessage(QLatin1String(operation) + QStringLiteral("() returned error code ") + QString::number(result));
}

// Exactly 8 ASCII letters; a digit or any other character rejects it, so toLatin1 in ScramblerKey
// loses nothing.
bool isScramblerKey(const QString& text)
{
    if (text.size() != 8)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    return true;
}

} // namespace

// What a Registry holds: the IDs that pick the course and student keys, the store, the optional
// centre roster, and the one cached open key together with the kind and IDs it was opened for.
struct Registry::State {
    QString courseId;
    QString studentId;
    // Made with the Registry, so the store's location is read afresh for each one.
    SettingsStore store;
    // With a training centre: its course registrations and rosters, on its server.
    std::unique_ptr<CentreRoster> centre;

    // The cached key: valid only while keyOpen is set. openKey compares openKind and openId with
    // the request to decide whether it can reuse it.
    bool keyOpen = false;
    int openKind = REG_NONE;
    QString openId;
    SettingsStore::Key key = SettingsStore::kTop;
    // Result of the last store or roster operation; getPath reads it after getValue to tell a
    // missing value from a failure.
    int lastResult = 0;

    // Only resets the cache fields; the store is not called, the key is simply dropped back to
    // kTop.
    void closeKey()
    {
        keyOpen = false;
        openKind = REG_NONE;
        openId.clear();
        key = SettingsStore::kTop;
    }

    QString idOf(int kind) const;
    bool pathOf(int kind, QString& path) const;
    void keepOpen(int kind, const QString& id, SettingsStore::Key opened);
    bool openKey(int kind, bool create, bool& created);
    // Creates the key with its values, all or nothing; an existing key is opened and
    // left as it is (`created` false).
    bool createWithValues(int kind, const QList<std::pair<QString, QString>>& values, bool& created);
    bool getValue(int kind, const QString& name, QString& value);
    QString getValue(int kind, const QString& name, const QString& defaultValue);
    bool setValue(int kind, const QString& name, const QString& text);
    QString enumKey(int kind, int number);
    QString getPath(int kind, const QString& valueName, const QString& defaultPath, const QString& marker,
                    const QString& description, bool verify);
    bool deleteSubkey(int kind, const QString& name);
    // The value lives on the centre's server rather than in this seat's store.
    bool onCentre(int kind, const QString& name) const
    {
        return centre && ((kind == REG_COURSE && CentreRoster::IsCourseValue(name)) || kind == REG_STUDENT);
    }
    // An operation of the centre's roster, reported as the store's would be.
    bool centreResult(const char* operation, int result, bool notFoundIsQuiet = true)
    {
        // NotFound stays silent only with notFoundIsQuiet, as for reads; writes, creations,
        // listings and deletions pass false, so a missing entry is reported there.
        lastResult = result;
        if (result == SettingsStore::Success)
            return true;
        if (!(notFoundIsQuiet && result == SettingsStore::NotFound))
            reportResult(operation, result);
        return false;
    }
};

// The IDs a key of `kind` depends on: an open key is reused only for the same ones.
QString Registry::State::idOf(int kind) const
{
    if (kind == REG_COURSE || kind == REG_STUDENTS)
        return courseId;
    // Example: course "C1" and student "S1" give "C1", the separator, then "S1", so switching
    // students under one course reopens the key; tutor, root and platform keys give "" and are
    // reused whatever the IDs are.
    if (kind == REG_STUDENT)
        return courseId + SettingsStore::kSeparator + studentId;
    return QString();
}

// The key's path; false after a debug message when an ID it needs is missing or the
// kind is unknown. Kind REG_NONE has no path.
bool Registry::State::pathOf(int kind, QString& path) const
{
    path.clear();
    switch (kind) {
    case REG_NONE:
        return true;
    case REG_TUTOR:
        path = keyPath(QStringLiteral("Tutor 1.0"));
        return true;
    case REG_ROOT:
        path = kRoot;
        return true;
    case REG_COURSE:
    case REG_STUDENTS:
        if (courseId.isEmpty()) {
            UtilsDebugMessage(QStringLiteral("Course ID has not been specified."));
            return false;
        }
        path = kind == REG_COURSE ? keyPath(courseId) : keyPath(QStringLiteral("Students\\") + courseId);
        return true;
    case REG_STUDENT:
        if (courseId.isEmpty()) {
            UtilsDebugMessage(QStringLiteral("Course ID has not been specified."));
            return false;
        }
        // The course is checked first, so when both IDs are missing the course message is the one
        // shown.
        if (studentId.isEmpty()) {
            UtilsDebugMessage(QStringLiteral("Course or Student ID has not been specified."));
            return false;
        }
        path = keyPath(QStringLiteral("Students\\") + courseId + SettingsStore::kSeparator + studentId);
        return true;
    case REG_PLATFORMS:
        path = keyPath(QStringLiteral("Platform Paths"));
        return true;
    default:
        UtilsDebugMessage(QStringLiteral("Unknown key: ") + QString::number(kind));
        return false;
    }
}

void Registry::State::keepOpen(int kind, const QString& id, SettingsStore::Key opened)
{
    keyOpen = true;
    openKind = kind;
    openId = id;
    key = opened;
}

// Reuses the cached key when kind and IDs match; otherwise opens the kind's path, or with `create`
// creates it. A missing key without `create` is a silent false, any other failure is reported.
// REG_NONE succeeds without opening anything and leaves no key cached. A reused key reports
// `created` false.
bool Registry::State::openKey(int kind, bool create, bool& created)
{
    created = false;
    const QString id = idOf(kind);
    if (keyOpen && openKind == kind && openId == id)
        return true;

    // Closed before any check, so a failed open leaves nothing cached and the next call tries
    // again.
    closeKey();
    QString path;
    if (!pathOf(kind, path))
        return false;
    if (kind == REG_NONE)
        return true;
    SettingsStore::Key opened = SettingsStore::kTop;
    lastResult = create ? store.createKey(path, opened, created) : store.openKey(path, opened);
    if (lastResult == SettingsStore::NotFound && !create)
        return false;
    if (lastResult != SettingsStore::Success) {
        reportResult(create ? "RegCreateKeyEx" : "RegOpenKeyEx", lastResult);
        return false;
    }
    keepOpen(kind, id, opened);
    return true;
}

bool Registry::State::createWithValues(int kind, const QList<std::pair<QString, QString>>& values, bool& created)
{
    created = false;
    // Closing first means the key cached afterwards is the one just created or found.
    closeKey();
    QString path;
    if (!pathOf(kind, path) || kind == REG_NONE)
        return false;
    // On a centre the roster creates a course or student itself and nothing is cached locally;
    // other kinds still go to the store.
    if (centre && kind == REG_COURSE)
        return centreResult("RegCreateKeyEx", centre->addCourse(courseId, values, created), false);
    if (centre && kind == REG_STUDENT)
        return centreResult("RegCreateKeyEx", centre->addStudent(courseId, studentId, values, created), false);
    QList<std::pair<QString, QByteArray>> stored;
    for (const auto& [name, text] : values)
        stored.append({name, storedText(text)});
    SettingsStore::Key opened = SettingsStore::kTop;
    // All values are handed to the store in one call, each as NUL-terminated text.
    lastResult = store.createKeyWithValues(path, stored, opened, created);
    if (lastResult != SettingsStore::Success) {
        reportResult("RegCreateKeyEx", lastResult);
        return false;
    }
    keepOpen(kind, idOf(kind), opened);
    return true;
}

// False when the value could not be read: missing (silently) or a reported failure.
bool Registry::State::getValue(int kind, const QString& name, QString& value)
{
    if (onCentre(kind, name)) {
        QString path;
        // pathOf is called only for its check of the course and student IDs; the roster is given
        // the IDs, not the path.
        if (!pathOf(kind, path))
            return false;
        return centreResult("RegQueryValue", kind == REG_COURSE ? centre->courseValue(courseId, name, value)
                                                                : centre->studentValue(courseId, studentId, name, value));
    }
    bool created = false;
    // Reading never creates a key: a missing key is a silent false just like a missing value.
    if (!openKey(kind, false, created))
        return false;
    QByteArray data;
    lastResult = store.queryValue(key, name, data, kValueBuffer);
    if (lastResult == SettingsStore::NotFound)
        return false;
    if (lastResult != SettingsStore::Success) {
        reportResult("RegQueryValue", lastResult);
        return false;
    }
    value = textOf(data);
    return true;
}

// The default stands in both for a missing value and for a reported failure; only lastResult tells
// them apart.
QString Registry::State::getValue(int kind, const QString& name, const QString& defaultValue)
{
    QString value;
    return getValue(kind, name, value) ? value : defaultValue;
}

bool Registry::State::setValue(int kind, const QString& name, const QString& text)
{
    if (onCentre(kind, name)) {
        QString path;
        if (!pathOf(kind, path))
            return false;
        return centreResult("RegSetValueEx", kind == REG_COURSE ? centre->setCourseValue(courseId, name, text)
                                                                : centre->setStudentValue(courseId, studentId, name, text),
                            false);
    }
    bool created = false;
    // Writing creates the key when it is missing, e.g. the first SetWavePath on a new installation
    // makes the tutor key.
    if (!openKey(kind, true, created))
        return false;
    lastResult = store.setValue(key, name, storedText(text));
    if (lastResult != SettingsStore::Success) {
        reportResult("RegSetValueEx", lastResult);
        return false;
    }
    return true;
}

QString Registry::State::enumKey(int kind, int number)
{
    // `number` is 1-based: GetCourseID(1) asks for index 0. On a centre, courses come from its
    // course list and students from the current course's list.
    if (centre && (kind == REG_ROOT || kind == REG_STUDENTS)) {
        QString path;
        if (!pathOf(kind, path))
            return QString();
        QString name;
        const int result = kind == REG_ROOT ? centre->courseAt(number - 1, name) : centre->studentAt(courseId, number - 1, name);
        if (result == SettingsStore::NoMoreItems)
            return QString();
        return centreResult("RegEnumKey", result, false) ? name : QString();
    }
    bool created = false;
    if (!openKey(kind, false, created))
        return QString();
    QString name;
    lastResult = store.enumKey(key, number - 1, name, kNameBuffer);
    // "" ends a listing; a reported failure also gives "", which a caller counting up until ""
    // cannot tell from the end.
    if (lastResult == SettingsStore::NoMoreItems)
        return QString();
    if (lastResult != SettingsStore::Success) {
        reportResult("RegEnumKey", lastResult);
        return QString();
    }
    return name;
}

bool Registry::State::deleteSubkey(int kind, const QString& name)
{
    // Deletes the named child of the kind's key: under REG_ROOT a course ID, under REG_STUDENTS a
    // student ID of the current course.
    if (centre && (kind == REG_ROOT || kind == REG_STUDENTS)) {
        QString path;
        if (!pathOf(kind, path))
            return false;
        return centreResult("RegDeleteKey",
                            kind == REG_ROOT ? centre->deleteCourse(name) : centre->deleteStudent(courseId, name), false);
    }
    bool created = false;
    if (!openKey(kind, false, created))
        return false;
    lastResult = store.deleteKey(key, name);
    if (lastResult != SettingsStore::Success) {
        reportResult("RegDeleteKey", lastResult);
        return false;
    }
    // A failed flush makes the call false even though deleteKey has already succeeded.
    lastResult = store.flush(key);
    if (lastResult != SettingsStore::Success) {
        reportResult("RegFlushKey", lastResult);
        return false;
    }
    return true;
}

// Returns the stored directory, or `defaultPath` when the key was just created or the value is
// missing; such a default is marked for storing. With `verify` the marker must be found under the
// path, else the user may accept a default or locate another directory, which is then stored. ""
// on a failure or a cancelled dialog.
QString Registry::State::getPath(int kind, const QString& valueName, const QString& defaultPath,
                                 const QString& marker, const QString& description, bool verify)
{
    bool created = false;
    QString path;
    bool mustStore = false;
    // Values held by the centre: a missing one takes the default, any other failure gives "".
    if (onCentre(kind, valueName)) {
        if (!getValue(kind, valueName, path)) {
            if (lastResult != SettingsStore::NotFound)
                return QString();
            path = defaultPath;
            mustStore = true;
        }
    } else if (!openKey(kind, true, created)) {
        return QString();
    } else if (created) {
        path = defaultPath;
        mustStore = true;
    } else {
        QByteArray data;
        lastResult = store.queryValue(key, valueName, data, kValueBuffer);
        if (lastResult == SettingsStore::NotFound) {
            path = defaultPath;
            mustStore = true;
        } else if (lastResult != SettingsStore::Success) {
            reportResult("RegQueryValue", lastResult);
            return QString();
        } else {
            path = textOf(data);
        }
    }

    // Writes only a default or a located path, so a value read back unchanged is not rewritten.
    // The write's result is not checked; the path is returned either way.
    const auto storeAndReturn = [&]() {
        if (mustStore)
            setValue(kind, valueName, path);
        return path;
    };

    if (!verify)
        return storeAndReturn();

    const QString& lineBreak = Globals().lineBreak;
    for (;;) {
        // UtilsFindFile matches the marker's name without case, e.g. "Course.mdb" also finds
        // "COURSE.MDB".
        if (UtilsDatabaseExists(UtilsFindFile(path, marker)))
            return storeAndReturn();
        // Only a default or a newly located path can be accepted without its marker; a path read
        // from the store goes straight to the locate dialog.
        if (mustStore) {
            const QString question = QStringLiteral("File not found: ") + UtilsJoinPath(path, marker) + QLatin1Char('.')
                                     + lineBreak + QStringLiteral("Do you want to use this path anyway?");
            if (UtilsAsk(question, MsgBox::YesNo | MsgBox::DefaultButton2) == MsgBox::Yes)
                return storeAndReturn();
        }

        // Repeats the dialog until a directory passes, the dialog is cancelled or the user
        // declines to retry. For CoursePath the located database's course ID must equal courseId
        // without regard to case; other values take any located directory.
        QString located = path;
        for (;;) {
            if (!DialogsLocate(located, marker, description, kLocateHelpContext))
                return QString();
            if (valueName != QLatin1String("CoursePath"))
                break;
            QString foundId;
            QString foundName;
            if (!StartupReadCourseInfo(located, foundId, foundName)) {
                UtilsMessage(QStringLiteral("Not a recognizable course database: ") + located);
                // An unreadable database reopens the dialog without asking.
                continue;
            }
            if (foundId.compare(courseId, Qt::CaseInsensitive) == 0)
                break;
            const QString question = QStringLiteral("This is a course database for ") + foundId + QStringLiteral(", not ")
                                     + courseId + QStringLiteral(": ") + located + QLatin1Char('.') + lineBreak
                                     + QStringLiteral("Do you want to try again.");
            if (UtilsAsk(question, MsgBox::YesNo) != MsgBox::Yes)
                return QString();
        }
        // The located path goes round the outer loop to be checked for the marker again, and is
        // stored once accepted.
        path = located;
        mustStore = true;
    }
}

Registry::Registry() : m(std::make_unique<State>())
{
    // A roster is made only when CentreServer gives a connection; otherwise every key uses the
    // local store.
    const CentreSetting centre = CentreServer();
    if (!centre.connection.isEmpty())
        m->centre = std::make_unique<CentreRoster>(centre.connection);
    const ProgramGlobals& g = Globals();
    // Both IDs may be empty, which leaves course and student keys unusable until an ID is set.
    m->courseId = g.loadedCourseId.isEmpty() ? g.commandLineCourseKey : g.loadedCourseId;
    m->studentId = g.loggedInStudentId;
}

Registry::~Registry() = default;

QString Registry::StudentID() const
{
    return m->studentId;
}

void Registry::LetStudentID(const QString& studentId)
{
    // Any change drops the cached key, even one that does not depend on the student, so the next
    // access reopens it.
    if (studentId != m->studentId)
        m->closeKey();
    m->studentId = studentId;
}

QString Registry::CourseID() const
{
    return m->courseId;
}

void Registry::LetCourseID(const QString& courseId)
{
    if (courseId != m->courseId)
        m->closeKey();
    m->courseId = courseId;
}

QString Registry::WavePath()
{
    // Default <programDir>/Waves, accepted when stop.wav is found there.
    return m->getPath(REG_TUTOR, QStringLiteral("WavePath"), UtilsJoinPath(Globals().programDir, QStringLiteral("Waves")),
                      QStringLiteral("stop.wav"), QStringLiteral("the Corvantis Workshop wave files"), true);
}

void Registry::SetWavePath(const QString& path)
{
    m->setValue(REG_TUTOR, QStringLiteral("WavePath"), path);
}

QString Registry::TutorPath()
{
    return m->getPath(REG_TUTOR, QStringLiteral("TutorialPath"),
                      UtilsJoinPath(Globals().programDir, QStringLiteral("Tutorial")), QStringLiteral("Tutorial"),
                      QStringLiteral("the Corvantis Workshop tutorial"), true);
}

void Registry::SetTutorPath(const QString& path)
{
    m->setValue(REG_TUTOR, QStringLiteral("TutorialPath"), path);
}

// Same value and default as TutorPath, but with no marker check and no dialog; a missing value is
// still stored as the default.
QString Registry::TutorPathEntry()
{
    return m->getPath(REG_TUTOR, QStringLiteral("TutorialPath"),
                      UtilsJoinPath(Globals().programDir, QStringLiteral("Tutorial")), QStringLiteral("Tutorial"),
                      QStringLiteral("the Corvantis Workshop tutorial"), false);
}

QString Registry::CoursePath()
{
    // Default is the course ID under the program directory, e.g. <programDir>/C1 for course C1; a
    // located directory must hold that same course's database.
    return m->getPath(REG_COURSE, QStringLiteral("CoursePath"), UtilsJoinPath(Globals().programDir, m->courseId),
                      QStringLiteral("Course.mdb"), m->courseId + QStringLiteral(" course database"), true);
}

void Registry::SetCoursePath(const QString& path)
{
    m->setValue(REG_COURSE, QStringLiteral("CoursePath"), path);
}

QString Registry::LabsPath()
{
    // Default lies under Globals().courseDir rather than the program directory.
    return m->getPath(REG_COURSE, QStringLiteral("LabPath"), UtilsJoinPath(Globals().courseDir, QStringLiteral("LabFiles")),
                      QStringLiteral("About.hlp"), QStringLiteral("labfiles directory"), true);
}

void Registry::SetLabsPath(const QString& path)
{
    m->setValue(REG_COURSE, QStringLiteral("LabPath"), path);
}

QString Registry::AnswersPath()
{
    return m->getPath(REG_COURSE, QStringLiteral("AnswerPath"), UtilsJoinPath(Globals().courseDir, QStringLiteral("Answers")),
                      QStringLiteral("Answers.txt"), QStringLiteral("answers directory"), true);
}

void Registry::SetAnswersPath(const QString& path)
{
    m->setValue(REG_COURSE, QStringLiteral("AnswerPath"), path);
}

QString Registry::AnswersPathEntry()
{
    return m->getPath(REG_COURSE, QStringLiteral("AnswerPath"), UtilsJoinPath(Globals().courseDir, QStringLiteral("Answers")),
                      QStringLiteral("Answers.txt"), QStringLiteral("answers directory"), false);
}

QString Registry::DefStudentPath()
{
    // Not verified and never stored: a missing value just gives <home>/Corvantis.
    return m->getValue(REG_COURSE, QStringLiteral("DefaultStudentPath"),
                       UtilsJoinPath(QDir::homePath(), QStringLiteral("Corvantis")));
}

void Registry::SetDefStudentPath(const QString& path)
{
    m->setValue(REG_COURSE, QStringLiteral("DefaultStudentPath"), path);
}

bool Registry::DebugMode()
{
    return isTrue(m->getValue(REG_TUTOR, QStringLiteral("DebugMode"), kFalse));
}

bool Registry::DemoMode()
{
    return isTrue(m->getValue(REG_TUTOR, QStringLiteral("DemoMode"), kFalse));
}

bool Registry::MultiUser()
{
    return isTrue(m->getValue(REG_COURSE, QStringLiteral("MultiUser"), kFalse));
}

void Registry::SetMultiUser(bool on)
{
    m->setValue(REG_COURSE, QStringLiteral("MultiUser"), on ? kTrue : kFalse);
}

bool Registry::Backdrop()
{
    // Unlike the other switches, a missing value here means on.
    return isTrue(m->getValue(REG_COURSE, QStringLiteral("Backdrop"), kTrue));
}

void Registry::SetBackdrop(bool on)
{
    m->setValue(REG_COURSE, QStringLiteral("Backdrop"), on ? kTrue : kFalse);
}

QString Registry::LastStudentID()
{
    return m->getValue(REG_COURSE, QStringLiteral("LastStudentID"), QString());
}

void Registry::SetLastStudentID(const QString& studentId)
{
    m->setValue(REG_COURSE, QStringLiteral("LastStudentID"), studentId);
}

QString Registry::CourseName()
{
    return m->getValue(REG_COURSE, QStringLiteral("Name"), QString());
}

void Registry::SetCourseName(const QString& name)
{
    m->setValue(REG_COURSE, QStringLiteral("Name"), name);
}

QString Registry::StudentName()
{
    return m->getValue(REG_STUDENT, QStringLiteral("Name"), QString());
}

void Registry::SetStudentName(const QString& name)
{
    m->setValue(REG_STUDENT, QStringLiteral("Name"), name);
}

QString Registry::StudentPath()
{
    return m->getValue(REG_STUDENT, QStringLiteral("Path"), QString());
}

void Registry::SetStudentPath(const QString& path)
{
    m->setValue(REG_STUDENT, QStringLiteral("Path"), path);
}

QString Registry::Path(const QString& name)
{
    return m->getValue(REG_PLATFORMS, name, QStringLiteral("<no entry>"));
}

void Registry::SetPath(const QString& name, const QString& directory)
{
    m->setValue(REG_PLATFORMS, name, directory);
}

QString Registry::SeatAppBar()
{
    return m->getValue(REG_TUTOR, QStringLiteral("AppBar"), QString());
}

void Registry::SetSeatAppBar(const QString& place)
{
    m->setValue(REG_TUTOR, QStringLiteral("AppBar"), place);
}

QByteArray Registry::ScramblerKey()
{
    // Fallback: the scramblerKey of a default-constructed ProgramGlobals.
    const QByteArray defaultKey = ProgramGlobals().scramblerKey;
    QString stored;
    if (!m->getValue(REG_TUTOR, QStringLiteral("ScramblerKey"), stored))
        return defaultKey;
    // A stored key that is not 8 letters is ignored with a debug message.
    if (!isScramblerKey(stored)) {
        UtilsDebugMessage(QStringLiteral("ScramblerKey is not 8 letters; using the default key."));
        return defaultKey;
    }
    return stored.toLatin1();
}

QString Registry::GetCourseID(int number)
{
    return m->enumKey(REG_ROOT, number);
}

QString Registry::GetStudentID(int number)
{
    return m->enumKey(REG_STUDENTS, number);
}

bool Registry::SetCourseID(const QString& courseId)
{
    LetCourseID(courseId);
    bool created = false;
    // Keeps the course only if its key, or on a centre its roster entry, exists; otherwise the
    // course ID is cleared and false returned. Locally a missing course is silent and a found key
    // stays cached; on a centre an empty ID fails without asking the server.
    if (m->centre ? !courseId.isEmpty() && m->centreResult("RegOpenKeyEx", m->centre->courseExists(courseId))
                  : m->openKey(REG_COURSE, false, created))
        return true;
    LetCourseID(QString());
    return false;
}

bool Registry::SetStudentID(const QString& studentId)
{
    LetStudentID(studentId);
    bool created = false;
    // Like SetCourseID, but the student must exist under the current course, so an empty course ID
    // fails too.
    if (m->centre ? !m->courseId.isEmpty() && !studentId.isEmpty()
                        && m->centreResult("RegOpenKeyEx", m->centre->studentExists(m->courseId, studentId))
                  : m->openKey(REG_STUDENT, false, created))
        return true;
    LetStudentID(QString());
    return false;
}

bool Registry::AddCourse(const QString& courseId, const QString& courseName, const QString& coursePath,
                         const QString& labsPath, const QString& answersPath)
{
    // Set first because pathOf and the centre's addCourse take the course ID from State.
    LetCourseID(courseId);
    // One write: a course registered without its paths would be looked for elsewhere.
    bool created = false;
    if (!m->createWithValues(REG_COURSE,
                             {{QStringLiteral("Name"), courseName},
                              {QStringLiteral("CoursePath"), coursePath},
                              {QStringLiteral("LabPath"), labsPath},
                              {QStringLiteral("AnswerPath"), answersPath},
                              {QStringLiteral("MultiUser"), kFalse}},
                             created))
        return false;
    // An existing course is left as it was and counts as a failure, and the course ID is cleared.
    if (!created) {
        LetCourseID(QString());
        return false;
    }
    return true;
}

bool Registry::AddStudent(const QString& studentId, const QString& studentName, const QString& studentPath)
{
    LetStudentID(studentId);
    // One write: an entry without its path would send the next login to make the
    // student afresh.
    bool created = false;
    if (!m->createWithValues(REG_STUDENT, {{QStringLiteral("Name"), studentName}, {QStringLiteral("Path"), studentPath}},
                             created))
        return false;
    if (!created) {
        // StudentName reads the existing entry's Name while studentId is still set, before it is
        // cleared below.
        UtilsMessage(StudentName() + QStringLiteral(" is already using the student ID: ") + studentId);
        LetStudentID(QString());
        return false;
    }
    return true;
}

bool Registry::DelCourse(const QString& courseId)
{
    // Locally only the child named by the course ID under the root is deleted; the student list
    // lives in a different key, root\Students\<course>.
    return m->deleteSubkey(REG_ROOT, courseId);
}

bool Registry::DelStudent(const QString& studentId)
{
    return m->deleteSubkey(REG_STUDENTS, studentId);
}

bool Registry::DragFullWindows()
{
    // Uses a store of its own, independent of any Registry; a missing key or value, or any failed
    // read, gives false, and only the text "1" means on.
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    if (store.openKey(kDesktopKey, key) != SettingsStore::Success)
        return false;
    QByteArray data;
    // The desktop keeps this as a short text; anything longer is not the setting.
    constexpr int kSettingBuffer = 8;
    if (store.queryValue(key, QStringLiteral("DragfullWindows"), data, kSettingBuffer) != SettingsStore::Success)
        return false;
    return textOf(data) == QLatin1String("1");
}
