#pragma once

#include "course/CourseObject.h"
#include "course/Labfile.h"
#include "course/ObjectCollection.h"
#include "course/Workbook.h"
#include "labs/Datafile.h"
#include "labs/Platform.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class Database;
class Recordset;
class Task;

// The loaded course: root of the course tree, owner of the student's open journal and
// the store through which every other course object is found. Objects below the
// course are made from the journal the first time they are asked for and cached until
// the course is freed.
class Course final : public TreeObject {
public:
    Course();
    ~Course() override;
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    qint16 ObjType() const override { return OBJ_COURSE; }
    qint16 ChildType() const override { return OBJ_GOAL; }
    bool HasParent() const override { return false; }

    // Loads the course from the journal in `studentDir`, showing progress. The student
    // check (the journal's owner and password) runs between the datafiles and the
    // clean-up list. False after the failure was shown; the caller drops the course.
    bool Init(const QString& studentDir, const QByteArray& sePassword);
    std::function<bool(const QByteArray& sePassword)> loadStudentSettings;
    // Releases every object, link and cursor, and closes the journal.
    void FreeCourse();

    Database* DB() const { return m_db.get(); }
    QString FileName;
    QString Path;
    QString Version;
    QString CourseID;

    ObjectCollection<Platform> Platforms;
    ObjectCollection<Datafile> Datafiles;
    ObjectCollection<Labfile> Labfiles;
    ObjectCollection<Workbook> AllWorkbooks;
    QStringList CleanupFiles;

    // The object store. Each reports its own failures and returns nothing (nullptr,
    // false) instead.
    TreeObject* GetObject(qint16 objType, qint32 id);
    TreeObject* LoadChild(TreeObject* parent, Recordset* row);
    const ChildList& GetChildren(TreeObject* parent);
    // By 1-based position (`byPosition`) or by ID.
    TreeObject* GetChild(TreeObject* parent, qint32 index, bool byPosition);
    QList<Workbook*> GetWorkbooks(TreeObject* object);
    bool AddLabfile(Datafile* datafile, Task* task, Labfile*& labfile);
    bool GetLabfile(Task* task, Datafile* datafile, Labfile*& labfile) const;
    // "Task id 12"
    QString ObjToStr(qint16 objType, qint32 id) const;

    // Cached objects only: nullptr for one that has not been made.
    TreeObject* CachedGoal(qint32 id) const;
    TreeObject* CachedSkill(qint32 id) const;
    Task* CachedTask(qint32 id) const;
    TreeObject* Child(qint32 id) { return GetChild(this, id, false); }

    // "Task" and the task's number in three digits; "" when the task is not cached.
    QString TaskDir(qint32 taskId) const;
    // The task's directory under the lab files directory, and under the answers directory.
    QString TaskPath(qint32 taskId) const;
    QString AnswerPath(qint32 taskId);

    void ResetPlatforms();

    // --- Syllabus marks and prerequisite skills (CourseToDo.cpp) ---

    // --- Progress roll-up, scores and answer records (CourseProgress.cpp) ---

protected:
    int DoneRequest() const override;

private:
    struct LevelInfo {
        QString table;
        std::unique_ptr<Recordset> cursor;
        QHash<qint32, TreeObject*> cache;
    };

    bool LoadCourse();
    bool OpenLevel(qint16 objType, const QString& table);
    bool LoadPlatforms();
    bool LoadDatafiles();
    bool LoadCleanup();
    LevelInfo* Level(qint16 objType);
    const LevelInfo* Level(qint16 objType) const;

    std::unique_ptr<Database> m_db;
    bool m_journalOpen = false;
    std::array<LevelInfo, 4> m_levels;
    // Every goal, skill and task made; the level caches point into it.
    std::vector<std::unique_ptr<TreeObject>> m_made;
    QString m_answersDir;
    bool m_answersDirRead = false;
};
