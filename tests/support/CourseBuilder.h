#pragma once

#include "core/db/Database.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Builds a course directory for tests: Course.mdb with the course's tables and rows,
// the lab files directory (with its marker About.hlp) and the answers directory (with
// Answers.txt). Rows are written as they are added; counts of children and tasks are
// filled in by build().
//
//   CourseBuilder course(dir.file("course"));
//   course.goal(1, "Cells").skill(10, 1, "Typing").task(100, 10, "Numbers");
//   QString journalDir = course.build().journalFor("ab", dir.file("ab"));
class CourseBuilder {
public:
    explicit CourseBuilder(const QString& courseDir, const QString& courseId = QStringLiteral("SHEETS"),
                           const QString& name = QStringLiteral("Spreadsheets"));

    CourseBuilder& goal(qint32 id, const QString& name, int number = -1);
    CourseBuilder& skill(qint32 id, qint32 goalId, const QString& name, int number = -1);
    CourseBuilder& task(qint32 id, qint32 skillId, const QString& name, int number = -1, const QString& taskFile = {});
    CourseBuilder& workbook(qint32 id, qint16 parentType, qint32 parentId, const QString& name, const QString& file);
    CourseBuilder& platform(qint32 id, const QString& name, const QString& file, const QString& special = {});
    CourseBuilder& datafile(qint32 id, qint32 platformId, const QString& file, const QString& name = {});
    CourseBuilder& link(const QString& table, qint32 taskId, qint32 otherId, bool forLab, bool forAnswer);
    CourseBuilder& cleanup(const QString& fileSpec);
    CourseBuilder& syllabus(qint32 id, const QString& name, const QList<QPair<qint16, qint32>>& objects);
    // The template Student record every journal starts from.
    CourseBuilder& studentRecord(const QString& studentId, bool inited, const QString& password = {});
    // Any other statement, for rows the helpers above do not cover.
    CourseBuilder& sql(const QString& statement, const QVariantList& params = {});

    // Fills NumChildren and NumTasks and closes the database.
    CourseBuilder& build();
    // Copies Course.mdb into `studentDir` as Journal.mdb, its Student record made the
    // student's (as a new student's journal is), and returns `studentDir`.
    QString journalFor(const QString& studentId, const QString& studentDir, const QByteArray& storedPassword = {}) const;

    QString courseDir() const { return m_dir; }
    QString databasePath() const;

private:
    int nextNumber(const QString& table, const QString& parentColumn, qint32 parentId);
    QString m_dir;
    std::unique_ptr<Database> m_db;
};
