#include "course/Task.h"

#include "core/Paths.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "labs/Datafile.h"
#include "labs/LabFiles.h"
#include "labs/Platform.h"
#include "students/Student.h"
#include "students/Workshop.h"

bool Task::ShowLab()
{
    const Student* student = Workshop().CurrentStudent.get();
    QString labPath = student ? student->TaskPath(ID) : QString();
    if (!UtilsMakePath(labPath))
        return false;
    return InitPlatforms(Platforms, Datafiles, labPath, true);
}

bool Task::ShowAnswer()
{
    if (AnswerPlatforms.isEmpty()) {
        UtilsMessage(QStringLiteral("Answers are not available for this task."));
        return true;
    }
    const QString answerPath = m_course->AnswerPath(ID);
    if (!UtilsIsDirectory(answerPath)) {
        UtilsMessage(QStringLiteral("There are no answers available for this task."));
        return true;
    }
    QStringList files;
    for (const Datafile* datafile : AnswerDatafiles) {
        if (datafile)
            files.append(datafile->File);
    }
    const QString copy = StartupCopySolution(answerPath, files);
    if (copy.isEmpty())
        return false;
    return InitPlatforms(AnswerPlatforms, AnswerDatafiles, copy, false);
}

bool Task::InitPlatforms(const QList<Platform*>& cPlatforms, const QList<Datafile*>& cDatafiles, const QString& sPath,
                         bool bTask)
{
    m_course->ResetPlatforms();
    QList<Platform*> started;
    for (Platform* platform : cPlatforms) {
        if (!platform->Launch(cDatafiles, ID, sPath, bTask)) {
            // The lab (or solution) does not run: what this call started is shut down
            // again, and only that. The lab's own program may be among the solution's
            // platforms, with the student's unsaved work in it.
            for (Platform* running : started)
                running->EndInstance(bTask);
            return false;
        }
        started.append(platform);
    }
    return true;
}
