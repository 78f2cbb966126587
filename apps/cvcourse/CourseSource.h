#pragma once

#include "labs/LabCheck.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A course as its author wrote it: the course file read into plain values, each with the
// line it came from so that every later complaint can point at it. IDs stay as written;
// the numbers, counts and directory names of the compiled course are derived from these.

// An ID written somewhere else than its own definition (a link, a prerequisite).
struct SourceRef {
    qint32 id = 0;
    int line = 0;
};

struct QuestionSource {
    enum Type { TrueFalse = 1, MultipleChoice = 2, ShortAnswer = 3 };
    qint32 id = 0;
    int type = 0;
    QString name;       // the heading shown above the question
    QString text;
    QString annotation; // empty: the program explains the right answer itself
    QString initial;    // what the answer box of a short-answer question starts with
    int answerNumber = 0;  // true/false: 1 true, 2 false; multiple choice: position from 1
    QString answerText;    // short answer: the one shown as the correct answer
    QStringList alternatives; // short answer: further texts accepted as right
    bool answered = false; // the question has an answer the reader could read
    QStringList choices;
    int line = 0;
    int answerLine = 0;
};

struct WorkbookSource {
    qint32 id = 0;
    QString name;
    QString file; // relative to the lab files directory
    int line = 0;
};

// A check on a file of the task's lab, with the lines its parts came from.
struct CheckSource {
    LabCheck check;
    int line = 0;
    int fileLine = 0;
};

struct TaskSource {
    qint32 id = 0;
    QString name;
    QString folder;   // its folder under labs/ (and answers/); empty: no lab material
    QString learning; // the learning file, inside the folder
    QList<SourceRef> labPlatforms, labDatafiles, answerPlatforms, answerDatafiles;
    QList<QuestionSource> questions;
    QList<CheckSource> checks;
    int line = 0;
    int folderLine = 0;
    int learningLine = 0;
};

struct SkillSource {
    qint32 id = 0;
    QString name;
    qint32 contextId = 0;
    QList<SourceRef> prerequisites;
    QList<WorkbookSource> workbooks;
    QList<TaskSource> tasks;
    int line = 0;
    int contextLine = 0;
};

struct GoalSource {
    qint32 id = 0;
    QString name;
    qint32 contextId = 0;
    QList<WorkbookSource> workbooks;
    QList<SkillSource> skills;
    int line = 0;
    int contextLine = 0;
};

struct PlatformSource {
    qint32 id = 0;
    QString name;
    QString file;
    QString directory;  // where the program lives; "$COURSE" stands for the compiled course
    QString windowClass;
    QString title;
    bool mdi = false;
    QStringList special;
    // Key sequences by column name (OpenKeys, SaveKeys, QuitKeys, CloseKeys).
    QMap<QString, QString> keys;
    QMap<QString, int> keyLines;
    int line = 0;
    int specialLine = 0;
};

struct DatafileSource {
    qint32 id = 0;
    SourceRef platform;
    QString file;
    QString name;
    int locateBy = 0;
    int line = 0;
};

struct SyllabusSource {
    QString name;
    // ObjType (1 course, 2 goal, 3 skill, 4 task) and ID, in order.
    QList<QPair<int, SourceRef>> objects;
    int line = 0;
};

// The Student record of the course database: every new student starts with these.
struct StudentDefaults {
    bool pretest = true;
    bool labs = true;
    bool posttest = true;
    bool results = true;
    bool autoSave = true;
    bool cleanupLabs = true;
    bool autoLaunch = true;
    bool verbose = true;
    bool backdrop = false;
    bool showAnswer = true;
    int passingScore = 80;
    int line = 0;
};

struct CourseSource {
    QString courseId; // the course's key in the settings store
    QString name;
    QString version = QStringLiteral("1.0");
    qint32 contextId = 0;
    // A failed check keeps the task open (required) or may be passed over (advisory).
    bool checksRequired = true;
    QList<WorkbookSource> workbooks;
    QList<GoalSource> goals;
    QList<PlatformSource> platforms;
    QList<DatafileSource> datafiles;
    QStringList cleanup;
    QList<SyllabusSource> syllabi;
    StudentDefaults student;
    int line = 0;
    int contextLine = 0;
};

// One complaint about a course source, pointing at a file and line (0: the file as a whole).
// A complaint about the file's syntax also has the column and the line as written, since
// the author has to see where on the line the parser gave up.
struct Diagnostic {
    Diagnostic() = default;
    Diagnostic(QString inFile, int atLine, QString what, int atColumn = 0, QString lineText = QString())
        : file(std::move(inFile))
        , line(atLine)
        , message(std::move(what))
        , column(atColumn)
        , source(std::move(lineText))
    {
    }
    QString file;
    int line = 0;
    QString message;
    int column = 0;
    QString source;
    QString text() const
    {
        QString where = file;
        if (line > 0)
            where += QStringLiteral(":%1").arg(line);
        if (line > 0 && column > 0)
            where += QStringLiteral(":%1").arg(column);
        QString result = QStringLiteral("%1: %2").arg(where, message);
        if (!source.isNull())
            result += QStringLiteral("\n    %1 | %2").arg(line).arg(source);
        return result;
    }
};
using Diagnostics = QList<Diagnostic>;

// In the order an author reads them: file by file, line by line; complaints about a
// file as a whole come first.
void SortDiagnostics(Diagnostics& diagnostics);
