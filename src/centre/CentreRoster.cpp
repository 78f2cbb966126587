/*
 * Keeps course registrations and rosters in two tables on the centre's server, and answers the
 * settings store's per-value reads, writes and enumerations from them as SettingsStore result
 * codes. Each public call reaches the server through ensureOpen, which connects on first use and,
 * on a server without the schema, creates it from TablesSql. failed turns engine errors into
 * result codes and drops the connection on any it does not list. IDs are matched through their
 * case-folded form in the Folded columns, while the registered spelling is kept beside it. Course
 * lists and per-course student lists are cached for enumeration and discarded before writes that
 * could change them.
 */
#include "centre/CentreRoster.h"

#include "core/ErrorTexts.h"
#include "core/SettingsStore.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"

namespace {

// These are the value names each table has a column for, in their declared spelling. Only these
// strings are ever spliced into SQL, so a caller's name reaches a statement only after columnOf
// has matched it here.
const QStringList kCourseValues = {QStringLiteral("Name"),       QStringLiteral("CoursePath"),
                                   QStringLiteral("LabPath"),    QStringLiteral("AnswerPath"),
                                   QStringLiteral("MultiUser"),  QStringLiteral("DefaultStudentPath")};
const QStringList kStudentValues = {QStringLiteral("Name"), QStringLiteral("Path")};

// The column a value is kept in, spelt as declared; empty when it is not one of them.
QString columnOf(const QStringList& columns, const QString& name)
{
    // The match ignores case but returns the list's spelling: "coursepath" gives "CoursePath", and
    // "Colour" gives an empty string.
    for (const QString& column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

// This is the key every lookup compares with. "Intro" and "INTRO" both fold to "intro", so they
// name one course, while CourseID keeps the spelling first registered.
QString folded(const QString& id)
{
    return id.toCaseFolded();
}

// An INSERT of the fixed columns `fixed` (bound to `params` in order) and of those of
// `values` that are kept in one of `known`; values are bound, never spliced.
QString insertSql(const QString& table, const QStringList& fixed, const QStringList& known,
                  const QList<std::pair<QString, QString>>& values, QVariantList& params)
{
    QStringList columns = fixed;
    QStringList places;
    // `params` already holds the fixed columns' values, so they take placeholders ?1 onwards in
    // the same order as `fixed`.
    for (qsizetype i = 1; i <= params.size(); ++i)
        places.append(QStringLiteral("?%1").arg(i));
    // Unknown names are skipped, and each kept value takes the next number. For addCourse with
    // Name=Intro and Colour=red, params start as [id, folded], Name becomes ?3 and Colour is
    // dropped, giving INSERT INTO Courses (CourseID, Folded, Name) VALUES (?1, ?2, ?3).
    for (const auto& [name, value] : values) {
        const QString column = columnOf(known, name);
        if (column.isEmpty())
            continue;
        params.append(value);
        columns.append(column);
        places.append(QStringLiteral("?%1").arg(params.size()));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
}

} // namespace

CentreRoster::CentreRoster(QString connection)
    : m_connection(std::move(connection))
{
}

CentreRoster::~CentreRoster() = default;

bool CentreRoster::IsCourseValue(const QString& name)
{
    return !columnOf(kCourseValues, name).isEmpty();
}

bool CentreRoster::IsStudentValue(const QString& name)
{
    return !columnOf(kStudentValues, name).isEmpty();
}

QString CentreRoster::TablesSql()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Courses (CourseID TEXT NOT NULL, Folded TEXT NOT NULL UNIQUE, Name TEXT, CoursePath TEXT, "
        "LabPath TEXT, AnswerPath TEXT, MultiUser TEXT, DefaultStudentPath TEXT);"
        "CREATE TABLE IF NOT EXISTS Students (CourseFolded TEXT NOT NULL, StudentID TEXT NOT NULL, Folded TEXT NOT NULL, "
        "Name TEXT, Path TEXT, UNIQUE (CourseFolded, Folded));");
}

// The three listed conditions keep the connection open; every other number is reported as
// IoFailed.
int CentreRoster::failed(int engineNumber)
{
    switch (engineNumber) {
    case Err::ReadOnlyDatabase:
        return SettingsStore::AccessDenied;
    case Err::Locked:
        return SettingsStore::Busy;
    case Err::DiskFull:
        return SettingsStore::DiskFull;
    default:
        // A connection lost stays lost: the next operation connects afresh.
        m_db.reset();
        return SettingsStore::IoFailed;
    }
}

// Callers test the result as a boolean, so Success reads as zero and any other code means the call
// has already failed.
int CentreRoster::ensureOpen()
{
    if (m_db)
        return SettingsStore::Success;
    EngineError error;
    m_db = Database::openOnServer(m_connection, SchemaName(), false, error);
    // A centre not set up yet (a test's server): made as the setup would.
    if (!m_db && error.number == Err::CannotFindFile && Database::ensureOnServer(m_connection, SchemaName(), TablesSql(), error))
        m_db = Database::openOnServer(m_connection, SchemaName(), false, error);
    return m_db ? int(SettingsStore::Success) : failed(error.number);
}

// Only the first column of the first row is read, and further rows are ignored. Both no row and a
// null value give NotFound, so a registered course whose column was never set reads as not found.
// With a null `value`, the call only tests that a row exists.
int CentreRoster::lookUp(const QString& sql, const QVariantList& params, QString* value)
{
    if (const int rc = ensureOpen())
        return rc;
    EngineError error;
    std::unique_ptr<Recordset> rs = m_db->openRecordset(sql, error, params);
    if (!rs)
        return failed(error.number);
    if (rs->eof())
        return SettingsStore::NotFound;
    if (value) {
        QVariant found;
        if (!rs->value(rs->fieldNames().value(0), found))
            return failed(rs->lastError().number);
        if (found.isNull())
            return SettingsStore::NotFound;
        *value = found.toString();
    }
    return SettingsStore::Success;
}

// If a read fails part-way, the IDs read so far stay appended to `ids`.
int CentreRoster::list(const QString& sql, const QVariantList& params, QStringList& ids)
{
    if (const int rc = ensureOpen())
        return rc;
    EngineError error;
    std::unique_ptr<Recordset> rs = m_db->openRecordset(sql, error, params);
    if (!rs)
        return failed(error.number);
    for (; !rs->eof(); rs->moveNext()) {
        QVariant id;
        if (!rs->value(rs->fieldNames().value(0), id))
            return failed(rs->lastError().number);
        ids.append(id.toString());
    }
    return SettingsStore::Success;
}

// An unknown value name gives NotFound here but InvalidParameter in setCourseValue.
int CentreRoster::courseValue(const QString& courseId, const QString& name, QString& value)
{
    const QString column = columnOf(kCourseValues, name);
    if (column.isEmpty())
        return SettingsStore::NotFound;
    return lookUp(QStringLiteral("SELECT %1 FROM Courses WHERE Folded = ?1").arg(column), {folded(courseId)}, &value);
}

int CentreRoster::studentValue(const QString& courseId, const QString& studentId, const QString& name, QString& value)
{
    const QString column = columnOf(kStudentValues, name);
    if (column.isEmpty())
        return SettingsStore::NotFound;
    return lookUp(QStringLiteral("SELECT %1 FROM Students WHERE CourseFolded = ?1 AND Folded = ?2").arg(column),
                  {folded(courseId), folded(studentId)}, &value);
}

int CentreRoster::courseExists(const QString& courseId)
{
    return lookUp(QStringLiteral("SELECT CourseID FROM Courses WHERE Folded = ?1"), {folded(courseId)}, nullptr);
}

int CentreRoster::studentExists(const QString& courseId, const QString& studentId)
{
    return lookUp(QStringLiteral("SELECT StudentID FROM Students WHERE CourseFolded = ?1 AND Folded = ?2"),
                  {folded(courseId), folded(studentId)}, nullptr);
}

int CentreRoster::setCourseValue(const QString& courseId, const QString& name, const QString& value)
{
    const QString column = columnOf(kCourseValues, name);
    if (column.isEmpty())
        return SettingsStore::InvalidParameter;
    bool created = false;
    // The course is registered with no values when it is missing, so setting a value is also how a
    // course comes to exist. On Success, addCourse has opened the connection, so m_db is valid for
    // the update.
    if (const int rc = addCourse(courseId, {}, created))
        return rc;
    EngineError error;
    m_courses.reset();
    if (!m_db->execute(QStringLiteral("UPDATE Courses SET %1 = ?1 WHERE Folded = ?2").arg(column), error,
                       {value, folded(courseId)}))
        return failed(error.number);
    return SettingsStore::Success;
}

int CentreRoster::setStudentValue(const QString& courseId, const QString& studentId, const QString& name,
                                  const QString& value)
{
    const QString column = columnOf(kStudentValues, name);
    if (column.isEmpty())
        return SettingsStore::InvalidParameter;
    bool created = false;
    // Only the student's row is added when missing; the course itself is not looked up.
    if (const int rc = addStudent(courseId, studentId, {}, created))
        return rc;
    EngineError error;
    if (!m_db->execute(QStringLiteral("UPDATE Students SET %1 = ?1 WHERE CourseFolded = ?2 AND Folded = ?3").arg(column),
                       error, {value, folded(courseId), folded(studentId)}))
        return failed(error.number);
    return SettingsStore::Success;
}

int CentreRoster::addCourse(const QString& courseId, const QList<std::pair<QString, QString>>& values, bool& created)
{
    created = false;
    QVariantList params{courseId, folded(courseId)};
    const QString sql = insertSql(QStringLiteral("Courses"), {QStringLiteral("CourseID"), QStringLiteral("Folded")},
                                  kCourseValues, values, params);
    // courseExists gives Success for an existing course, which returns here with `created` false.
    // Error codes also return here, and only NotFound goes on to insert. The check also opens the
    // connection the insert uses.
    if (const int rc = courseExists(courseId); rc != SettingsStore::NotFound)
        return rc;
    EngineError error;
    m_courses.reset();
    if (m_db->execute(sql, error, params)) {
        created = true;
        return SettingsStore::Success;
    }
    // Another seat registered it a moment before: it is there, not made here.
    return error.number == Err::DuplicateKey ? int(SettingsStore::Success) : failed(error.number);
}

int CentreRoster::addStudent(const QString& courseId, const QString& studentId,
                             const QList<std::pair<QString, QString>>& values, bool& created)
{
    created = false;
    QVariantList params{folded(courseId), studentId, folded(studentId)};
    const QString sql = insertSql(QStringLiteral("Students"),
                                  {QStringLiteral("CourseFolded"), QStringLiteral("StudentID"), QStringLiteral("Folded")},
                                  kStudentValues, values, params);
    if (const int rc = studentExists(courseId, studentId); rc != SettingsStore::NotFound)
        return rc;
    EngineError error;
    // Only this course's cached roster is dropped; other courses' lists stay as read.
    m_students.remove(folded(courseId));
    if (m_db->execute(sql, error, params)) {
        created = true;
        return SettingsStore::Success;
    }
    // A DuplicateKey on (CourseFolded, Folded) means the student was registered concurrently, so
    // the call gives Success with `created` left false.
    return error.number == Err::DuplicateKey ? int(SettingsStore::Success) : failed(error.number);
}

// Courses are listed from the server once, on the first call, and later indexes are served from
// the cache until a write drops it. Index 0 up to size-1 is valid; anything else, negatives
// included, gives NoMoreItems.
int CentreRoster::courseAt(int index, QString& courseId)
{
    if (!m_courses) {
        QStringList ids;
        if (const int rc = list(QStringLiteral("SELECT CourseID FROM Courses ORDER BY rowid"), {}, ids))
            return rc;
        m_courses = std::make_unique<QStringList>(ids);
    }
    if (index < 0 || index >= m_courses->size())
        return SettingsStore::NoMoreItems;
    courseId = m_courses->at(index);
    return SettingsStore::Success;
}

int CentreRoster::studentAt(const QString& courseId, int index, QString& studentId)
{
    // Rosters are cached per folded course ID. A course with no students caches an empty list, so
    // it too is read only once.
    const QString key = folded(courseId);
    if (!m_students.contains(key)) {
        QStringList ids;
        if (const int rc = list(QStringLiteral("SELECT StudentID FROM Students WHERE CourseFolded = ?1 ORDER BY rowid"), {key}, ids))
            return rc;
        m_students.insert(key, ids);
    }
    const QStringList& ids = m_students[key];
    if (index < 0 || index >= ids.size())
        return SettingsStore::NoMoreItems;
    studentId = ids.at(index);
    return SettingsStore::Success;
}

int CentreRoster::deleteCourse(const QString& courseId)
{
    // Success for an existing course goes on; NotFound or an error is returned as it is, with the
    // caches untouched.
    if (const int rc = courseExists(courseId))
        return rc;
    m_courses.reset();
    m_students.remove(folded(courseId));
    // The students are deleted first and the course after, both inside one transaction that is
    // committed only when both deletes succeeded.
    Transaction transaction(*m_db);
    EngineError error;
    if (!transaction.active())
        return failed(transaction.error().number);
    if (!m_db->execute(QStringLiteral("DELETE FROM Students WHERE CourseFolded = ?1"), error, {folded(courseId)})
        || !m_db->execute(QStringLiteral("DELETE FROM Courses WHERE Folded = ?1"), error, {folded(courseId)}))
        return failed(error.number);
    if (!transaction.commit())
        return failed(transaction.error().number);
    return SettingsStore::Success;
}

int CentreRoster::deleteStudent(const QString& courseId, const QString& studentId)
{
    if (const int rc = studentExists(courseId, studentId))
        return rc;
    m_students.remove(folded(courseId));
    EngineError error;
    if (!m_db->execute(QStringLiteral("DELETE FROM Students WHERE CourseFolded = ?1 AND Folded = ?2"), error,
                       {folded(courseId), folded(studentId)}))
        return failed(error.number);
    return SettingsStore::Success;
}
