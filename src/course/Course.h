#pragma once

#include "course/CourseObject.h"
#include "course/Labfile.h"
#include "course/ObjectCollection.h"
#include "course/Task.h"
#include "course/Workbook.h"
#include "labs/Datafile.h"
#include "labs/Platform.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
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
    // Made through AddLabfile and let go through ClearLabfiles only: they keep its index.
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
    void ClearLabfiles();
    // "Task id 12"
    QString ObjToStr(qint16 objType, qint32 id) const;

    // The links of one task (`taskId`) from `table` ("TaskPlatform" or "TaskDatafile"),
    // whose `column` names the platform or datafile, in the table's order.
    static bool ReadTaskLinks(Database* db, const QString& table, const QString& column, qint32 taskId,
                              QList<TaskLink>& links);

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
    // 1: shuts down every platform; 2: every platform not in use; anything else: none.
    void ClosePlatforms(qint16 iClose);

    // --- Syllabus marks and prerequisite skills (CourseToDo.cpp) ---

    // Marks `object` wholly in (true) or out of (false) the syllabus being shown, with
    // every loaded object below it, and works out its ancestors' marks again.
    void SetToDo(TreeObject* object, bool toDo);
    // Clears every mark, then marks each object of `list` wholly.
    void InitToDo(const QList<TreeObject*>& list);
    // The highest wholly marked objects, in tree order.
    bool BuildToDoList(QList<TreeObject*>& list);
    // The prerequisite skills that `toDo` lacks, each after its own prerequisites. The
    // marks are as they were when it returns.
    bool BuildPreskillsList(const QList<TreeObject*>& toDo, QList<TreeObject*>& preskills);

    // --- Progress roll-up, scores and answer records (CourseProgress.cpp) ---

    // One test's answer counts of a task, from its answer rows.
    struct AnswerTally {
        qint16 questions = 0;
        qint16 answered = 0;
        qint16 correct = 0;
        qint16 sure = 0;
        qint16 skipped = 0;
    };
    // The figures an object's row holds for the progress report.
    struct ObjectResults {
        qint16 questions = 0;
        qint16 preAnswered = 0;
        qint16 preCorrect = 0;
        qint16 preSure = 0;
        qint16 preSkipped = 0;
        qint16 answered = 0;
        qint16 correct = 0;
        qint16 sure = 0;
        qint16 skipped = 0;
        qint16 score = 0;
    };


    // Marks the task done (or skipped), tallies its answers and rolls up to the course.
    bool TaskDone(Task* task, bool bSkipTask);
    // Rewrites the task's row and, with `bUpdateParents`, its skill's, goal's and the
    // course's. All of it is stored or none: a failure leaves rows and objects as before.
    bool UpdateTask(Task* task, bool bDone, bool bSkipTask, bool bUpdateDone, bool bUpdateTally, bool bUpdateParents);
    bool TallyAnswers(Task* task, AnswerTally& tally, bool bPreTest);
    bool GetResults(const CourseObject* object, ObjectResults& results);

    // Stores one answer (or skip) of a pretest or post-test question. Nothing is rolled up.
    // `bSure` is the confidence the student chose; the row's Sure holds it only when the
    // answer is also right, its Confidence as chosen.
    bool RecordAnswer(qint32 lTaskID, qint32 lQuestionID, qint16 iAnswer, const QString& sAnswer, bool bPreTest,
                      bool bCorrect, bool bSure, bool bSkip);
    // The pretest answers become the post-test's and the task is done, not skipped.
    bool TestOutOfTask(Task* task);
    // Resets each object of `list` (done marks, answers, lab files by the switches), each
    // with its roll-up as one unit, then restores the ticked labfiles. Stops at the first
    // failure; items before it stay reset.
    bool Reset(const QList<CourseObject*>& list, const QList<Labfile*>& labfiles, bool bDone, bool bAnswers,
               bool bFiles);
    // Copies the master datafile over the task's lab copy when the student has one.
    bool RestoreFile(Task* task, Datafile* datafile);

private:
    // Gives a journal the tables it lacks.
    bool UpgradeJournal();
    // UpdateTask, marking the task's completion as a test-out when `bTestedOut`.
    // `bAnswersCleared`: the task's answers were deleted in this unit, so its tally is
    // nothing, without asking the journal.
    bool UpdateTaskRow(Task* task, bool bDone, bool bSkipTask, bool bUpdateDone, bool bUpdateTally, bool bUpdateParents,
                       bool bTestedOut, bool bAnswersCleared = false);
    struct ProgressUnit;
    // Recomputes a skill's, goal's or the course's row from its children's rows.
    bool UpdateParent(TreeObject* parent);
    // `labDirs`: the task directories in the student's directory.
    // `answersCleared`: the answers of the tasks below were deleted already.
    bool ResetObject(CourseObject* object, bool bDone, bool bAnswers, bool bFiles, const QSet<QString>& labDirs,
                     bool answersCleared = false);
    // Runs `work` in one transaction (joining the one already running). When it fails,
    // the journal is rolled back and every object it remembered is put back as it was.
    bool RunAsUnit(const std::function<bool()>& work);
    void RememberProgress(TreeObject* object);
    void RememberLabfile(Labfile* labfile);
    // File copies wait for the journal's commit, so a failed unit changes no file.
    void AfterCommit(std::function<void()> action);
    Recordset* AnswerCursor(bool bPreTest);
    // RecordAnswer with the confidence given as the Confidence column holds it.
    bool StoreAnswer(qint32 lTaskID, qint32 lQuestionID, qint16 iAnswer, const QString& sAnswer, bool bPreTest,
                     bool bCorrect, bool bSure, bool bSkip, qint16 confidence);

    // Cancels an edit left open by an early return, so the cursor reads stored values again.
    class RowEdit {
    public:
        explicit RowEdit(Recordset* row)
            : m_row(row)
        {
        }
        ~RowEdit();
        RowEdit(const RowEdit&) = delete;
        RowEdit& operator=(const RowEdit&) = delete;

    private:
        Recordset* m_row;
    };

    ProgressUnit* m_unit = nullptr;
    std::unique_ptr<Recordset> m_answers;
    std::unique_ptr<Recordset> m_preAnswers;
    // The journal the answer cursors were opened on.
    const Database* m_answersDb = nullptr;

protected:
    int DoneRequest() const override;

private:
    // Reads that belong together (a parent's children, an object with its ancestors)
    // run in one read transaction of the journal.
    class ReadBatch {
    public:
        explicit ReadBatch(Database* db);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        Database* m_db = nullptr;
    };

    // GetObject below the cache check, inside the caller's batch.
    TreeObject* MakeObject(qint16 objType, qint32 id);
    // Gives each of `tasks` (made without them) its platform and datafile links.
    bool ReadLinksOfTasks(const QList<class Task*>& tasks);
    // Takes tasks made by a read of children that failed out of the tree again.
    void ForgetTasks(TreeObject* parent, const QList<class Task*>& tasks);
    // Each labfile by its task and datafile: a reset looks one up per datafile of each task.
    QHash<QPair<const Task*, const Datafile*>, Labfile*> m_labfileOf;
    // While a skill's children are read: the tasks made so far, waiting for their links.
    QList<class Task*>* m_tasksAwaitingLinks = nullptr;

    struct LevelInfo {
        QString table;
        std::unique_ptr<Recordset> cursor;      // in ID order
        std::unique_ptr<Recordset> childCursor; // in ParentID order, opened when first needed
        QHash<qint32, TreeObject*> cache;
    };

    bool LoadCourse();
    // Whether every course object's ID fits the tree's tags (1 to 1048575).
    bool ObjectIdsInRange();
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
