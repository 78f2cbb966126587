#pragma once

#include <QList>
#include <QString>

class Course;

// The syllabi a student's journal holds, for the windows that list and manage them.
struct StoredSyllabus {
    qint32 ID = 0;
    QString Name;
};

// Every record of the Syllabus table, in the table's stored order. False after a
// report when the table cannot be read.
bool SyllabusListStored(Course* course, QList<StoredSyllabus>& syllabi);
// Removes the syllabus and its ToDo rows together: both or neither.
bool SyllabusDelete(Course* course, qint32 id);
// Whether a syllabus other than `exceptId` is called `name` (letter case aside); the
// default syllabus's name counts as taken.
bool SyllabusNameTaken(Course* course, const QString& name, qint32 exceptId);
