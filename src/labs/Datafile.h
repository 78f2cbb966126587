#pragma once

#include <QString>

class Recordset;

// A file that a lab works on, opened by one platform; the course holds its master
// copy per task, the student works on a copy.
class Datafile {
public:
    bool Init(Recordset* row);
    // Copies the course's master copy of this datafile for the task over the student's
    // lab copy, making the lab directory first. False after a message or a report.
    bool RestoreFile(qint32 taskId);

    QString Name;
    QString File;
    qint32 ID = 0;
    bool InUse = false;
    qint32 PlatformID = 0;
    qint16 LocateBy = 0; // kept, never used

    // The student's copy of this datafile for the task, in the student's task directory.
    QString Labfile(qint32 taskId) const;
    // Copies the course's master copy into the student's task directory unless the
    // student already has a copy there (the guest always gets a fresh one). False after
    // a message or a report.
    bool GetFile(qint32 taskId);
    // Gets the file and has its platform, which must be running, open it.
    bool Launch(qint32 taskId);

private:
    // Copies the master copy over the lab copy, making the lab directory first; with
    // `always` false only when the lab copy is missing or the guest is logged in.
    bool CopyMaster(qint32 taskId, bool always);
};
