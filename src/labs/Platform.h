#pragma once

#include <QString>

class Recordset;

// A desktop application that labs run in: its description from the course, and the
// state of its lab and solution instances.
class Platform {
public:
    // Reads the table row; the directory is the one stored for this machine, else the
    // course's default.
    bool Init(Recordset* row);

    qint32 ID = 0;
    QString Name;
    QString File;
    quint32 hMain = 0;
    quint32 hAnswerMain = 0;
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
};
