#pragma once

#include "course/CourseObject.h"

class Datafile;
class Task;

// One datafile of one task, as an item that can be ticked in a reset list.
class Labfile final : public CourseObject {
public:
    qint16 ObjType() const override { return OBJ_LABFILE; }
    // The name shown is the datafile's file name.
    bool Init(qint32 id, Datafile* datafile, Task* task);

    Task* task = nullptr;
    Datafile* datafile = nullptr;
};
