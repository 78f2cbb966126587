#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Course;
class Recordset;
class Workbook;

// Object types, as stored in ToDo rows and tree tags.
constexpr qint16 OBJ_COURSE = 1;
constexpr qint16 OBJ_GOAL = 2;
constexpr qint16 OBJ_SKILL = 3;
constexpr qint16 OBJ_TASK = 4;
constexpr qint16 OBJ_LABFILE = 5;
constexpr qint16 OBJ_WORKBOOK = 6;

// How much of an object the syllabus being shown holds.
constexpr qint16 TODO_NONE = 0;
constexpr qint16 TODO_ALL = 1;
constexpr qint16 TODO_SOME = 2;

// What every course object answers, whatever its class: tree walking, the store and
// the windows use only this.
class CourseObject {
public:
    virtual ~CourseObject() = default;
    virtual qint16 ObjType() const = 0;
    virtual bool HasParent() const { return false; }
    virtual CourseObject* Parent() const { return nullptr; }
    virtual bool HasChildren() const { return false; }

    qint32 ID = 0;
    QString Name;
    qint16 ToDo = TODO_NONE;
};

class TreeObject;

// A parent's children in `Num` order, also found by ID. Holds no ownership: the
// course owns every object.
class ChildList {
public:
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    TreeObject* at(int i) const { return m_items.value(i); }
    TreeObject* find(qint32 id) const { return m_byId.value(id); }
    bool contains(qint32 id) const { return m_byId.contains(id); }
    // Before the first child with a greater `Num`; equal numbers keep the order made.
    void insertOrdered(TreeObject* child);
    void remove(TreeObject* child);
    void clear();
    QList<TreeObject*>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TreeObject*>::const_iterator end() const { return m_items.cend(); }
    const QList<TreeObject*>& items() const { return m_items; }

private:
    QList<TreeObject*> m_items;
    QHash<qint32, TreeObject*> m_byId;
};

// The four levels of the course tree: course, goal, skill, task.
class TreeObject : public CourseObject {
public:
    explicit TreeObject(Course* course)
        : m_course(course)
    {
    }

    bool HasParent() const override { return m_parent != nullptr; }
    TreeObject* Parent() const override { return m_parent; }
    void SetParent(TreeObject* parent) { m_parent = parent; }
    bool HasChildren() const override { return ChildType() != 0; }
    // The type of the children; 0 for a task.
    virtual qint16 ChildType() const = 0;
    // Every child, made when not yet made.
    const ChildList& Children();
    Course* OwningCourse() const { return m_course; }

    bool Done() const { return m_done; }
    // Marking an object done makes it the pending completion to congratulate on.
    void SetDone(bool done);
    // Sets the done state without any notice (loading, resets).
    void InitDone(bool done, const QString& doneDate);

    virtual qint16 NumTasks() const { return m_numTasks; }
    virtual qint16 TasksDone() const { return m_tasksDone; }
    void SetNumTasks(qint16 n) { m_numTasks = n; }
    void SetTasksDone(qint16 n) { m_tasksDone = n; }

    QString DoneDate; // "mm/dd/yy", "" when not done
    qint16 Num = 0;
    qint16 Score = 0;
    qint16 NumChildren = 0;
    qint32 ContextID = 0;
    bool HasWorkbooks = false;
    // The workbooks attached to this object (owned by the course).
    QList<Workbook*> Workbooks;

    // Children made so far; complete once pbChildrenLoaded is set.
    ChildList pcChildren;
    bool pbChildrenLoaded = false;

protected:
    // The completion request this level posts when it becomes done.
    virtual int DoneRequest() const = 0;
    // Columns every level's row has: ID, Name, Done, DoneDate, Score.
    void ReadCommonColumns(Recordset* row);
    // Columns of the levels that have children: Workbooks, NumTasks, NumChildren,
    // TasksDone, ContextID.
    void ReadParentColumns(Recordset* row);

    Course* m_course = nullptr;
    TreeObject* m_parent = nullptr;
    bool m_done = false;
    qint16 m_numTasks = 0;
    qint16 m_tasksDone = 0;
};
