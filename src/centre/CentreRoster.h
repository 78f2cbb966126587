#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class Database;

// The course registrations and the rosters of a training centre, on its server, where
// every seat sees the same ones at once. The settings' keys and values map onto two
// tables: a course's Name, CoursePath, LabPath, AnswerPath, MultiUser and
// DefaultStudentPath; a student's Name and Path. Everything else a course key holds
// (the last student, the backdrop) belongs to the seat and stays in its store. IDs are
// compared without regard to case and keep the case they were registered with; the
// order of enumeration is the order of registration.
class CentreRoster {
public:
    // Result codes as the settings store numbers them (SettingsStore::Result).
    explicit CentreRoster(QString connection);
    ~CentreRoster();
    CentreRoster(const CentreRoster&) = delete;
    CentreRoster& operator=(const CentreRoster&) = delete;

    static bool IsCourseValue(const QString& name);
    static bool IsStudentValue(const QString& name);

    // NotFound when the course (or student, or value) is not registered.
    int courseValue(const QString& courseId, const QString& name, QString& value);
    int setCourseValue(const QString& courseId, const QString& name, const QString& value);
    int studentValue(const QString& courseId, const QString& studentId, const QString& name, QString& value);
    int setStudentValue(const QString& courseId, const QString& studentId, const QString& name, const QString& value);
    int courseExists(const QString& courseId);
    int studentExists(const QString& courseId, const QString& studentId);
    // Registers with its values in one statement; `created` false when it was there.
    int addCourse(const QString& courseId, const QList<std::pair<QString, QString>>& values, bool& created);
    int addStudent(const QString& courseId, const QString& studentId, const QList<std::pair<QString, QString>>& values,
                   bool& created);
    // The ID at `index` (from 0); NoMoreItems past the last.
    int courseAt(int index, QString& courseId);
    int studentAt(const QString& courseId, int index, QString& studentId);
    // A course goes with its roster.
    int deleteCourse(const QString& courseId);
    int deleteStudent(const QString& courseId, const QString& studentId);

    // The schema and its tables, for the centre's setup (made when missing).
    static QString SchemaName() { return QStringLiteral("centre"); }
    static QString TablesSql();

private:
    int ensureOpen();
    int failed(int engineNumber);
    int lookUp(const QString& sql, const QVariantList& params, QString* value);
    int list(const QString& sql, const QVariantList& params, QStringList& ids);

    QString m_connection;
    std::unique_ptr<Database> m_db;
    // IDs in order, read once per object and dropped on every write.
    std::unique_ptr<QStringList> m_courses;
    QHash<QString, QStringList> m_students;
};
