/*
 * Fills one reset-list item from a datafile, taking the owning task's current mark.
 */
#include "course/Labfile.h"

#include "course/Task.h"
#include "labs/Datafile.h"

bool Labfile::Init(qint32 id, Datafile* file, Task* owner)
{
    ID = id;
    datafile = file;
    task = owner;
    Name = file->File;
    ToDo = owner->ToDo;
    return true;
}
