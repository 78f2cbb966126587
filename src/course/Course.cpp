#include "course/Course.h"

#include "core/DBUtils.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "core/db/RowReader.h"
#include "course/BranchObject.h"
#include "course/CourseSchema.h"
#include "course/PendingRequest.h"
#include "course/Task.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kJournalName = QStringLiteral("Journal.mdb");
// Tree nodes carry ObjType × 1048576 + ID: a larger ID would name an object of another
// type, and the sum would overflow.
constexpr qint32 kIdLimit = 1048576;

} // namespace

Course::ReadBatch::ReadBatch(Database* db)
{
    // Without a transaction every statement takes and drops the file's lock and checks
    // the file again; a batch of reads takes it once. A batch that cannot begin reads
    // statement by statement, as before.
    if (db) {
        EngineError error;
        if (db->beginTransaction(error))
            m_db = db;
    }
}

Course::ReadBatch::~ReadBatch()
{
    if (!m_db)
        return;
    // Nothing is written in a batch; ending it keeps whatever an enclosing unit wrote.
    EngineError error;
    if (!m_db->commit(error))
        m_db->rollback();
}

Course::Course()
    : TreeObject(this)
{
    Num = 1;
}

Course::~Course()
{
    FreeCourse();
}

int Course::DoneRequest() const
{
    return REQUEST_COURSE_DONE;
}

Course::LevelInfo* Course::Level(qint16 objType)
{
    return objType >= OBJ_COURSE && objType <= OBJ_TASK ? &m_levels[objType - 1] : nullptr;
}

const Course::LevelInfo* Course::Level(qint16 objType) const
{
    return objType >= OBJ_COURSE && objType <= OBJ_TASK ? &m_levels[objType - 1] : nullptr;
}

bool Course::Init(const QString& studentDir, const QByteArray& sePassword)
{
    DialogsProgressShow(QStringLiteral("Loading Course"));
    DialogsProgressStep(QString(), 0);
    Path = studentDir;
    FileName = UtilsJoinPath(Path, kJournalName);

    struct Step {
        const char* text;
        int percent;
        std::function<bool()> action;
        // The student check shows its own refusals; any other step names the journal.
        bool showsItsFailure = false;
    };
    const Step steps[] = {
        {"Opening Course...", 10, [&] {
             m_journalOpen = DBOpenDatabase(FileName, m_db);
             // Progress that cannot be stored would be lost without a word.
             if (m_journalOpen && m_db->isReadOnly()) {
                 UtilsReportError(Err::ReadOnlyDatabase, FileName);
                 return false;
             }
             return m_journalOpen && UpgradeJournal();
         }},
        {"Loading Course...", 20, [&] { return LoadCourse(); }},
        {"Loading Goals...", 30, [&] { return OpenLevel(OBJ_GOAL, QStringLiteral("Goal")); }},
        {"Loading Skills...", 40, [&] { return OpenLevel(OBJ_SKILL, QStringLiteral("Skill")); }},
        {"Loading Tasks...", 50, [&] { return OpenLevel(OBJ_TASK, QStringLiteral("Task")); }},
        {"Loading Platforms...", 60, [&] { return LoadPlatforms(); }},
        {"Loading Datafiles...", 70, [&] { return LoadDatafiles(); }},
        {"Loading Student...", 80, [&] { return !loadStudentSettings || loadStudentSettings(sePassword); }, true},
        {"Loading Cleanup Info...", 90, [&] { return LoadCleanup(); }},
    };
    for (const Step& step : steps) {
        DialogsProgressStep(QString::fromLatin1(step.text), step.percent);
        if (!step.action()) {
            DialogsProgressClose(QStringLiteral("Failed to open course ") + Name, 1000);
            // The engine's report went to the error log: the student learns which file.
            if (!step.showsItsFailure)
                UtilsMessage(QStringLiteral("Unable to open student journal: ") + FileName);
            return false;
        }
    }
    DialogsProgressClose(QStringLiteral("Successfully Loaded Course"), 220);
    return true;
}

bool Course::UpgradeJournal()
{
    // A journal copied from an older course lacks the newer tables: they are added
    // whole or not at all.
    EngineError error;
    if (!CourseSchemaAddMissingTables(*m_db, error)) {
        UtilsReportError(error.number);
        return false;
    }
    return true;
}

bool Course::OpenLevel(qint16 objType, const QString& table)
{
    LevelInfo* level = Level(objType);
    level->table = table;
    level->cache.clear();
    return DBOpenRecordset(m_db.get(), table, level->cursor, QStringLiteral("IDIndex"));
}

bool Course::LoadCourse()
{
    if (!OpenLevel(OBJ_COURSE, QStringLiteral("Course")))
        return false;
    Recordset* row = Level(OBJ_COURSE)->cursor.get();
    if (row->eof()) {
        UtilsReportError(Err::NoCurrentRecord);
        return false;
    }
    const int failuresBefore = DBFailureCount();
    ReadCommonColumns(row);
    ReadParentColumns(row);
    Version = DBGetText(row, QStringLiteral("Version"));
    CourseID = DBGetText(row, QStringLiteral("CourseID"));
    Num = 1;
    if (DBFailureCount() != failuresBefore || !ObjectIdsInRange())
        return false;

    Registry registry;
    if (!registry.SetCourseID(CourseID)) {
        const QString courseDir = Globals().courseDir;
        if (!registry.AddCourse(CourseID, Name, courseDir, UtilsJoinPath(courseDir, QStringLiteral("LabFiles")),
                                UtilsJoinPath(courseDir, QStringLiteral("Answers")))) {
            UtilsDebugMessage(QStringLiteral("Failed to create course entry in registry."));
            return false;
        }
    }
    Globals().loadedCourseId = CourseID;
    Globals().currentCourseName = registry.CourseName();
    Globals().labsDir = registry.LabsPath();

    Level(OBJ_COURSE)->cache.insert(ID, this);
    if (HasWorkbooks)
        Workbooks = GetWorkbooks(this);
    return true;
}

bool Course::ObjectIdsInRange()
{
    if (ID <= 0 || ID >= kIdLimit) {
        UtilsDebugMessage(QStringLiteral("Object ID out of range: ") + ObjToStr(OBJ_COURSE, ID));
        return false;
    }
    EngineError noTable;
    // An older journal may lack the Workbook table; it is not needed until a workbook is.
    const bool hasWorkbooks = m_db->table(QStringLiteral("Workbook"), noTable) != nullptr;
    for (const char* table : {"Goal", "Skill", "Task", "Workbook"}) {
        if (!hasWorkbooks && qstrcmp(table, "Workbook") == 0)
            continue;
        std::unique_ptr<Recordset> rs;
        if (!DBOpenRecordset(m_db.get(),
                             QStringLiteral("SELECT MIN(ID) AS Lowest, MAX(ID) AS Highest FROM ") + QLatin1String(table), rs))
            return false;
        QVariant lowest;
        QVariant highest;
        rs->value(QStringLiteral("Lowest"), lowest);
        rs->value(QStringLiteral("Highest"), highest);
        // Compared as stored: a value beyond 32 bits must not wrap into the range.
        if (!lowest.isNull() && (lowest.toLongLong() <= 0 || highest.toLongLong() >= kIdLimit)) {
            UtilsDebugMessage(QStringLiteral("Object ID out of range in table %1: %2 to %3")
                                  .arg(QLatin1String(table), lowest.toString(), highest.toString()));
            return false;
        }
    }
    return true;
}

bool Course::LoadPlatforms()
{
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(m_db.get(), QStringLiteral("Platform"), rs))
        return false;
    while (!rs->eof()) {
        auto platform = std::make_unique<Platform>();
        if (!platform->Init(rs.get()))
            return false;
        const qint32 id = platform->ID;
        if (!Platforms.add(id, std::move(platform))) {
            UtilsDebugMessage(QStringLiteral("Duplicate platform ID %1").arg(id));
            return false;
        }
        if (!DBMoveNext(rs.get()))
            return false;
    }
    return true;
}

bool Course::LoadDatafiles()
{
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(m_db.get(), QStringLiteral("Datafile"), rs))
        return false;
    while (!rs->eof()) {
        auto datafile = std::make_unique<Datafile>();
        // A datafile that cannot be read costs only itself.
        if (datafile->Init(rs.get())) {
            const qint32 id = datafile->ID;
            if (!Datafiles.add(id, std::move(datafile)))
                UtilsDebugMessage(QStringLiteral("Duplicate datafile ID %1").arg(id));
        }
        if (!DBMoveNext(rs.get()))
            return false;
    }
    return true;
}

bool Course::LoadCleanup()
{
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(m_db.get(), QStringLiteral("Cleanup"), rs))
        return false;
    while (!rs->eof()) {
        CleanupFiles.append(DBGetText(rs.get(), QStringLiteral("FileSpec")));
        if (!DBMoveNext(rs.get()))
            return false;
    }
    return true;
}

void Course::FreeCourse()
{
    // Links first, so that no object is reached through another while they go.
    for (const std::unique_ptr<TreeObject>& object : m_made) {
        object->pcChildren.clear();
        object->SetParent(nullptr);
        object->Workbooks.clear();
    }
    pcChildren.clear();
    pbChildrenLoaded = false;
    Workbooks.clear();
    for (Workbook* workbook : AllWorkbooks)
        workbook->ClearParent();
    ClearLabfiles();
    for (LevelInfo& level : m_levels) {
        level.cache.clear();
        level.cursor.reset();
        level.childCursor.reset();
    }
    m_answers.reset();
    m_preAnswers.reset();
    m_answersDb = nullptr;
    m_made.clear();
    AllWorkbooks.clear();
    Datafiles.clear();
    Platforms.clear();
    CleanupFiles.clear();
    if (m_journalOpen) {
        m_db.reset();
        m_journalOpen = false;
        if (Globals().loadedCourseId == CourseID)
            Globals().loadedCourseId.clear();
    }
}

TreeObject* Course::GetObject(qint16 objType, qint32 id)
{
    LevelInfo* level = Level(objType);
    if (!level) {
        UtilsDebugMessage(QStringLiteral("Unknown object type: %1").arg(objType));
        return nullptr;
    }
    if (TreeObject* cached = level->cache.value(id))
        return cached;
    if (objType == OBJ_COURSE) {
        UtilsDebugMessage(QStringLiteral("Should have found course in obj list above."));
        return this;
    }
    ReadBatch batch(m_db.get());
    return MakeObject(objType, id);
}

TreeObject* Course::MakeObject(qint16 objType, qint32 id)
{
    LevelInfo* level = Level(objType);
    if (TreeObject* cached = level->cache.value(id))
        return cached;
    if (objType == OBJ_COURSE)
        return GetObject(objType, id);
    Recordset* cursor = level->cursor.get();
    if (!cursor) {
        UtilsReportError(Err::ObjectNotSet);
        return nullptr;
    }
    if (!cursor->seek(QStringLiteral("="), id)) {
        UtilsReportError(cursor->lastError().number);
        return nullptr;
    }
    if (cursor->noMatch()) {
        UtilsDebugMessage(QStringLiteral("Unable to locate object."));
        return nullptr;
    }
    TreeObject* parent = MakeObject(objType - 1, DBGetLong(cursor, QStringLiteral("ParentID")));
    if (!parent)
        return nullptr;
    // Making the ancestors moved no cursor of this level, but make sure of the row.
    if (DBGetLong(cursor, QStringLiteral("ID")) != id) {
        cursor->seek(QStringLiteral("="), id);
        if (cursor->noMatch())
            return nullptr;
    }
    return LoadChild(parent, cursor);
}

TreeObject* Course::LoadChild(TreeObject* parent, Recordset* row)
{
    const qint16 childType = parent->ObjType() + 1;
    LevelInfo* level = Level(childType);
    if (!level || childType == OBJ_COURSE) {
        UtilsDebugMessage(QStringLiteral("No child for this object type."));
        return nullptr;
    }
    const qint32 id = DBGetLong(row, QStringLiteral("ID"));
    if (TreeObject* cached = level->cache.value(id))
        return cached;

    std::unique_ptr<TreeObject> child;
    bool made = false;
    if (childType == OBJ_TASK) {
        auto task = std::make_unique<class Task>(this);
        made = task->Init(parent, row, !m_tasksAwaitingLinks);
        if (made && m_tasksAwaitingLinks)
            m_tasksAwaitingLinks->append(task.get());
        child = std::move(task);
    } else {
        std::unique_ptr<BranchObject> branch;
        if (childType == OBJ_GOAL)
            branch = std::make_unique<class Goal>(this);
        else
            branch = std::make_unique<class Skill>(this);
        made = branch->Init(parent, row);
        child = std::move(branch);
    }
    if (!made)
        return nullptr;
    child->ToDo = parent->ToDo == TODO_ALL ? TODO_ALL : TODO_NONE;
    TreeObject* raw = child.get();
    parent->pcChildren.insertOrdered(raw);
    if (parent->pcChildren.size() == parent->NumChildren)
        parent->pbChildrenLoaded = true;
    level->cache.insert(raw->ID, raw);
    m_made.push_back(std::move(child));
    return raw;
}

const ChildList& Course::GetChildren(TreeObject* parent)
{
    ChildList& children = parent->pcChildren;
    if (parent->pbChildrenLoaded)
        return children;
    const qint16 type = parent->ObjType();
    if (type < OBJ_COURSE || type > OBJ_SKILL) {
        UtilsDebugMessage(QStringLiteral("Object type has no children: %1").arg(type));
        return children;
    }
    LevelInfo* level = Level(type + 1);
    if (!level->cursor) {
        UtilsReportError(Err::ObjectNotSet);
        return children;
    }
    ReadBatch batch(m_db.get());
    // A cursor of its own stays in parent order: the level's cursor keeps its ID order
    // for look-ups, and neither is turned back and forth at every read of children.
    if (!level->childCursor
        && !DBOpenRecordset(m_db.get(), level->table, level->childCursor, QStringLiteral("ParentID")))
        return children;
    Recordset* cursor = level->childCursor.get();
    // The first child comes with the seek; the rest, and the row that ends them, in one read.
    cursor->setRowsAhead(std::min<int>(parent->NumChildren, 1024));
    if (!cursor->seek(QStringLiteral(">="), parent->ID)) {
        UtilsReportError(cursor->lastError().number);
        return children;
    }
    // A skill's tasks read their links together once they are all made.
    QList<class Task*> tasksMade;
    m_tasksAwaitingLinks = type == OBJ_SKILL ? &tasksMade : nullptr;
    bool complete = true;
    if (!cursor->noMatch()) {
        while (!cursor->eof() && DBGetLong(cursor, QStringLiteral("ParentID")) == parent->ID) {
            LoadChild(parent, cursor);
            // A failed step ends the children read so far; they are read again next time.
            if (!DBMoveNext(cursor)) {
                complete = false;
                break;
            }
        }
    }
    m_tasksAwaitingLinks = nullptr;
    if (!tasksMade.isEmpty() && !ReadLinksOfTasks(tasksMade)) {
        // Tasks without their platforms and datafiles would start labs without them.
        ForgetTasks(parent, tasksMade);
        complete = false;
    }
    parent->pbChildrenLoaded = complete;
    return children;
}

bool Course::ReadLinksOfTasks(const QList<class Task*>& tasks)
{
    qint32 first = tasks.first()->ID;
    qint32 last = first;
    for (const class Task* task : tasks) {
        first = std::min(first, task->ID);
        last = std::max(last, task->ID);
    }
    // A skill's tasks nearly always have neighbouring IDs: then one range of each link
    // table holds all their links. Scattered IDs are read task by task instead.
    if (qint64(last) - first >= 4 * qint64(tasks.size()) + 64) {
        for (class Task* task : tasks) {
            if (!task->ReadLinks())
                return false;
        }
        return true;
    }
    QVector<class Task*> byOffset(last - first + 1, nullptr);
    for (class Task* task : tasks)
        byOffset[task->ID - first] = task;
    for (const bool platforms : {true, false}) {
        // In the TaskID index's order, as a task's own statement gives its links.
        RowReader rows(m_db.get(),
                       platforms ? QStringLiteral("SELECT TaskID, PlatformID, ForLab, ForAnswer FROM TaskPlatform "
                                                  "WHERE TaskID BETWEEN ?1 AND ?2 ORDER BY TaskID")
                                 : QStringLiteral("SELECT TaskID, DatafileID, ForLab, ForAnswer FROM TaskDatafile "
                                                  "WHERE TaskID BETWEEN ?1 AND ?2 ORDER BY TaskID"),
                       {first, last});
        while (rows.next()) {
            class Task* task = byOffset.value(rows.integer(0) - first);
            // Any non-zero flag is true: other tools store true as 1.
            if (task)
                task->AddLink(platforms, {qint32(rows.integer(1)), rows.integer(2) != 0, rows.integer(3) != 0});
        }
        if (rows.failed()) {
            UtilsReportError(rows.error().number);
            return false;
        }
    }
    return true;
}

void Course::ForgetTasks(TreeObject* parent, const QList<class Task*>& tasks)
{
    const QSet<const TreeObject*> forgotten(tasks.cbegin(), tasks.cend());
    LevelInfo* level = Level(OBJ_TASK);
    for (class Task* task : tasks) {
        parent->pcChildren.remove(task);
        level->cache.remove(task->ID);
    }
    std::erase_if(m_made, [&](const std::unique_ptr<TreeObject>& made) { return forgotten.contains(made.get()); });
}

bool Course::ReadTaskLinks(Database* db, const QString& table, const QString& column, qint32 taskId, QList<TaskLink>& links)
{
    RowReader rows(db, QStringLiteral("SELECT %1, ForLab, ForAnswer FROM %2 WHERE TaskID = ?1").arg(column, table), {taskId});
    // Any non-zero flag is true: other tools store true as 1.
    while (rows.next())
        links.append({qint32(rows.integer(0)), rows.integer(1) != 0, rows.integer(2) != 0});
    if (rows.failed()) {
        UtilsReportError(rows.error().number);
        return false;
    }
    return true;
}

TreeObject* Course::GetChild(TreeObject* parent, qint32 index, bool byPosition)
{
    const ChildList& children = GetChildren(parent);
    TreeObject* child = byPosition ? children.at(index - 1) : children.find(index);
    if (!child)
        UtilsReportError(Err::InvalidCall);
    return child;
}

QList<Workbook*> Course::GetWorkbooks(TreeObject* object)
{
    QList<Workbook*> workbooks;
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(m_db.get(), QStringLiteral("SELECT * FROM Workbook WHERE ParentType = ?1 AND ParentID = ?2"), rs, {},
                         {object->ObjType(), object->ID}))
        return workbooks;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 id = DBGetLong(rs.get(), QStringLiteral("ID"));
        // Asked twice for the same object, the workbooks made the first time serve.
        Workbook* workbook = AllWorkbooks.value(id);
        if (!workbook) {
            auto made = std::make_unique<Workbook>();
            made->Init(object, id, DBGetText(rs.get(), QStringLiteral("Name")), DBGetText(rs.get(), QStringLiteral("File")));
            workbook = made.get();
            AllWorkbooks.add(id, std::move(made));
        }
        workbooks.append(workbook);
    }
    return workbooks;
}

bool Course::AddLabfile(Datafile* datafile, class Task* task, Labfile*& labfile)
{
    if (GetLabfile(task, datafile, labfile))
        return true;
    // Numbered in the order made: an ID computed from the datafile's and the task's
    // IDs would overflow or collide for large IDs.
    const qint32 key = Labfiles.size() + 1;
    auto made = std::make_unique<Labfile>();
    made->Init(key, datafile, task);
    labfile = made.get();
    Labfiles.add(key, std::move(made));
    m_labfileOf.insert({task, datafile}, labfile);
    return true;
}

bool Course::GetLabfile(class Task* task, Datafile* datafile, Labfile*& labfile) const
{
    labfile = m_labfileOf.value({task, datafile});
    return labfile != nullptr;
}

void Course::ClearLabfiles()
{
    m_labfileOf.clear();
    Labfiles.clear();
}

QString Course::ObjToStr(qint16 objType, qint32 id) const
{
    const LevelInfo* level = Level(objType);
    return (level ? level->table : QString()) + QStringLiteral(" id ") + QString::number(id);
}

TreeObject* Course::CachedGoal(qint32 id) const
{
    return m_levels[OBJ_GOAL - 1].cache.value(id);
}

TreeObject* Course::CachedSkill(qint32 id) const
{
    return m_levels[OBJ_SKILL - 1].cache.value(id);
}

class Task* Course::CachedTask(qint32 id) const
{
    return static_cast<class Task*>(m_levels[OBJ_TASK - 1].cache.value(id));
}

QString Course::TaskDir(qint32 taskId) const
{
    const class Task* task = CachedTask(taskId);
    if (!task)
        return {};
    return QStringLiteral("Task%1").arg(task->Num, 3, 10, QLatin1Char('0'));
}

QString Course::TaskPath(qint32 taskId) const
{
    const QString dir = TaskDir(taskId);
    return dir.isEmpty() ? QString() : UtilsJoinPath(Globals().labsDir, dir);
}

QString Course::AnswerPath(qint32 taskId)
{
    const QString dir = TaskDir(taskId);
    if (dir.isEmpty())
        return {};
    if (!m_answersDirRead) {
        m_answersDir = Registry().AnswersPath();
        m_answersDirRead = true;
    }
    return UtilsJoinPath(m_answersDir, dir);
}

void Course::ResetPlatforms()
{
    // An instance still running (the lab's program while its solution is shown) stays
    // in use: its shut-down at the lab's end must find it.
    for (Platform* platform : Platforms)
        platform->InUse = platform->InUse && (platform->mainProcess != 0 || platform->answerProcess != 0);
    for (Datafile* datafile : Datafiles)
        datafile->InUse = false;
}
