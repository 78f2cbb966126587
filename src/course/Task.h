#pragma once

#include "course/CourseObject.h"

class Datafile;
class Platform;
class Recordset;

// One row of TaskPlatform or TaskDatafile: the platform's or datafile's ID and what
// the task uses it for.
struct TaskLink {
    qint32 id = 0;
    bool forLab = false;
    bool forAnswer = false;
};

// The leaf of the course tree: one lesson with its learning file, its lab's platforms
// and datafiles, and those that show its solution.
class Task final : public TreeObject {
public:
    using TreeObject::TreeObject;

    qint16 ObjType() const override { return OBJ_TASK; }
    qint16 ChildType() const override { return 0; }
    qint16 NumTasks() const override { return 1; }
    qint16 TasksDone() const override { return Done() ? 1 : 0; }
    // The learning file: the lab files directory joined with TaskFile; "" without one.
    QString File() const;

    // Reads the cursor's current row and, with `readLinks`, the task's lab and solution
    // links (else ReadLinks or AddLink give them).
    bool Init(TreeObject* parent, Recordset* row, bool readLinks = true);
    // The lab's and the solution's platforms and datafiles, from the link tables.
    bool ReadLinks();
    // One row of TaskPlatform (`platform`) or TaskDatafile.
    void AddLink(bool platform, const TaskLink& link);

    // Starts the lab's platforms on its datafiles in the student's task directory.
    bool ShowLab();
    // Starts the solution's platforms on a scratch copy of the task's answers directory,
    // never on the course's own files. True also when the student was told that there
    // is no solution to show.
    bool ShowAnswer();
    // Marks every platform and datafile of the course not in use, then launches each of
    // `cPlatforms` with its own files of `cDatafiles` in `sPath`; `bTask`: for the lab,
    // else for the solution. Stops at the first platform that fails.
    bool InitPlatforms(const QList<Platform*>& cPlatforms, const QList<Datafile*>& cDatafiles, const QString& sPath,
                       bool bTask);

    bool Skipped = false;
    QString TaskFile;
    qint16 NumQuestions = 0;
    // The course's own objects, shared by every task that uses them.
    QList<Platform*> Platforms;
    QList<Datafile*> Datafiles;
    QList<Platform*> AnswerPlatforms;
    QList<Datafile*> AnswerDatafiles;

protected:
    int DoneRequest() const override;

};
