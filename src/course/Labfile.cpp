#include "course/Labfile.h"

#include "course/Task.h"
#include "labs/Datafile.h"

qint32 Labfile::KeyOf(const Datafile* datafile, const Task* task)
{
    return datafile->ID * 1024 + task->ID;
}

bool Labfile::Init(qint32 id, Datafile* file, Task* owner)
{
    ID = id;
    datafile = file;
    task = owner;
    Name = file->File;
    ToDo = owner->ToDo;
    return true;
}
