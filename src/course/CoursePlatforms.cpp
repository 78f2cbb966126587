/*
 * Shuts down every platform for 1 and only unused ones for 2.
 */
#include "course/Course.h"

void Course::ClosePlatforms(qint16 iClose)
{
    if (iClose != 1 && iClose != 2)
        return;
    for (Platform* platform : Platforms) {
        if (iClose == 1 || !platform->InUse)
            platform->ShutDown();
    }
}
