#pragma once

#include "course/CourseObject.h"

// A document attached to a course, goal or skill (not a tree object of its own).
class Workbook final : public CourseObject {
public:
    qint16 ObjType() const override { return OBJ_WORKBOOK; }
    CourseObject* Parent() const override { return m_parent; }
    // The lab files directory joined with the workbook's file; "" without one.
    QString File() const;
    bool Init(CourseObject* parent, qint32 id, const QString& name, const QString& file);
    void ClearParent() { m_parent = nullptr; }

private:
    CourseObject* m_parent = nullptr;
    QString m_file;
};
