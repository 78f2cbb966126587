#pragma once

#include "course/CourseObject.h"

class Recordset;

// A goal or a skill: a tree object with children below and workbooks of its own.
class BranchObject : public TreeObject {
public:
    using TreeObject::TreeObject;
    // Reads the cursor's current row; false after a report when a field cannot be read.
    bool Init(TreeObject* parent, Recordset* row);
};

class Goal final : public BranchObject {
public:
    using BranchObject::BranchObject;
    qint16 ObjType() const override { return OBJ_GOAL; }
    qint16 ChildType() const override { return OBJ_SKILL; }

protected:
    int DoneRequest() const override;
};

class Skill final : public BranchObject {
public:
    using BranchObject::BranchObject;
    qint16 ObjType() const override { return OBJ_SKILL; }
    qint16 ChildType() const override { return OBJ_TASK; }

protected:
    int DoneRequest() const override;
};
