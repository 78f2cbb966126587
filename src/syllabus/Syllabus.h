#pragma once

#include <QList>
#include <QString>

class Course;
class Database;
class TreeObject;

// A named, ordered list of course objects that a student means to study. ID 0 is the
// default syllabus, the entire course; -1 one not yet stored.
class Syllabus {
public:
    explicit Syllabus(Course* course)
        : m_course(course)
    {
    }

    static constexpr qint32 DefaultID = 0;
    static constexpr qint32 NewID = -1;

    qint32 ID = NewID;
    QString Name;
    // The course's own objects, not copies.
    QList<TreeObject*> List;

    // Fills the syllabus from the journal; false when it names nothing loadable.
    bool Load(qint32 id);
    // Stores the syllabus and its list, whole or not at all; a new one gets its ID here.
    // Where the centre's server went away, stored whole once it is back (Retry).
    bool Save();
    // Reads an exchange file into a new stored syllabus, asking the user along the way.
    bool Import(const QString& fileName);
    // Writes the exchange file other students can import.
    bool Export(const QString& fileName);

private:
    // One attempt at Save, in a transaction of its own.
    bool store(Database& db);

    Course* m_course;
};
