#pragma once

#include "core/desktop/DesktopWindows.h"

#include <QList>
#include <QString>
#include <QStringList>

class Datafile;
class Recordset;

// A desktop application that labs run in: its description from the course, and the
// state of its lab and solution instances.
class Platform {
public:
    // Reads the table row; the directory is the one stored for this machine, else the
    // course's default.
    bool Init(Recordset* row);

    // Starts the platform in `sLabPath` on those of `cDatafiles` that are its own (in a
    // lab, each copied into the lab directory first) and finds its main window; a
    // student who launches by hand, or whose platform cannot be started or found, is
    // told what to start and open. `bTask`: the lab's instance, else the solution's.
    // False when the platform could not be made to run at all.
    bool Launch(const QList<Datafile*>& cDatafiles, qint32 lTaskID, const QString& sLabPath, bool bTask);
    // Sends the save keys to the lab's instance, never to the solution's; false when they
    // could not be sent (the failure has been reported). An instance the student has
    // closed needs no saving.
    bool Save();
    // Ends both instances: quit keys, else a close request, else the student is told.
    // An instance that could not be asked to end stays in use with its process, so that
    // a later shut-down tries again.
    void ShutDown();
    // Ends only the lab's instance (`bTask`) or only the solution's, as ShutDown does;
    // the platform stays in use while its other instance runs.
    void EndInstance(bool bTask);
    // Types the open keys with `sFile` as value 1 (or tells a student who launches by
    // hand). `hDoc` is not used.
    bool OpenFile(const QString& sFile, qint32 hDoc = 0);
    // Minimises the instances' main windows, or restores those minimised, leaving the
    // keyboard focus where it is.
    void Minimize();
    void Unminimize();

    qint32 ID = 0;
    QString Name;
    QString File;
    WindowHandle hMain = 0;
    WindowHandle hAnswerMain = 0;
    bool InUse = false;
    QString OpenKeys;
    QString CloseKeys; // kept, never sent
    QString SaveKeys;
    QString QuitKeys;

    QString ClassMain;
    QString AppTitle;
    bool IsMDI = false; // kept, never used
    QString directory;
    // Started only so that it registers itself, and shut down at once.
    bool registerOnly = false;
    // The program file lies in the lab's own directory.
    bool programInTaskDir = false;
    qint64 mainProcess = 0;
    qint64 answerProcess = 0;
    bool mainByHand = false;
    bool answerByHand = false;

private:
    // The instance's main window: the one stored while it exists, else found again
    // among the process's windows (programs replace a start window with the
    // document's); 0 when it has none.
    WindowHandle currentWindow(qint64 process, WindowHandle& window);
    bool saveInstance(qint64 process, WindowHandle& window);
    bool shutDownInstance(qint64 process, WindowHandle& window);
};
