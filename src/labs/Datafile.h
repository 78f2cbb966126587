#pragma once

#include <QString>

class Recordset;

// A file that a lab works on, opened by one platform; the course holds its master
// copy per task, the student works on a copy.
class Datafile {
public:
    bool Init(Recordset* row);

    QString Name;
    QString File;
    qint32 ID = 0;
    bool InUse = false;
    qint32 PlatformID = 0;
    qint16 LocateBy = 0; // kept, never used
};
