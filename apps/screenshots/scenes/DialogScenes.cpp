/*
 * Builds the workshop and tutor dialogs, one per scene, most from fixed text. The question and
 * report scenes first call courseWithProgress. It builds a small course once, logs in a student
 * with a journal for it, and records answers and finished tasks through the same Course calls the
 * tutor makes, so those dialogs work against recorded progress. questionPrompt packs a question's
 * title, text and inputs into the Prompt that the question dialogs take. The "After" scenes click
 * an answer and then call Respond.
 */
#include "Scene.h"

#include "core/DBUtils.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "course/Course.h"
#include "course/Task.h"
#include "shell/dialogs/DBAsk.h"
#include "shell/dialogs/DBAssistant.h"
#include "shell/dialogs/DBGraphCorrect.h"
#include "shell/dialogs/DBLocate.h"
#include "shell/dialogs/DBMultiChoice.h"
#include "shell/dialogs/DBProgress.h"
#include "shell/dialogs/DBRequest.h"
#include "shell/dialogs/DBResetOptions.h"
#include "shell/dialogs/DBShortAnswer.h"
#include "shell/dialogs/DBTrueFalse.h"
#include "shell/dialogs/FileDialogs.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <cstdio>

namespace {

// Answers to one test of a task as the tutor records them, one letter a question: S right
// and sure, R right but unsure, W wrong, K skipped.
bool answerTest(Course* course, qint32 taskId, bool pretest, const char* answers)
{
    // Question IDs follow the task: task 100 with "SRW" records 1001 right and sure, 1002 right
    // but unsure, and 1003 wrong. An empty string records nothing and succeeds, and the first
    // failed RecordAnswer stops the rest.
    qint32 questionId = taskId * 10;
    for (const char* a = answers; *a; ++a) {
        ++questionId;
        const bool skip = *a == 'K';
        const bool right = *a == 'S' || *a == 'R';
        // A skipped question stores answer 0 and any other letter stores 1; rightness and sureness
        // come from the letter alone.
        if (!course->RecordAnswer(taskId, questionId, skip ? 0 : 1, QString(), pretest, right, *a == 'S', skip))
            return false;
    }
    return true;
}

// The progress of a student some way into the course, brought about as the tutor does:
// answers recorded, tasks marked done (or only tallied), everything rolled up.
bool makeProgress(Course* course)
{
    // A compiled course carries each parent's number of questions, the sum of its
    // children's; the course builder leaves them at 0.
    for (const char* statement : {"UPDATE Skill SET Questions = (SELECT COALESCE(SUM(Questions), 0) FROM Task WHERE Task.ParentID = Skill.ID)",
                                  "UPDATE Goal SET Questions = (SELECT COALESCE(SUM(Questions), 0) FROM Skill WHERE Skill.ParentID = Goal.ID)",
                                  "UPDATE Course SET Questions = (SELECT COALESCE(SUM(Questions), 0) FROM Goal)"}) {
        // Runs bottom up so each level sums totals that are already filled. With every task at 3
        // questions, skill 10 gets 9, goal 1 gets 12, goal 3 (which has no skills) gets 0 through
        // COALESCE, and the course gets 15.
        if (!DBExecute(course->DB(), QString::fromLatin1(statement)))
            return false;
    }
    struct TaskProgress {
        qint32 id;
        const char* pretest;
        const char* postTest;
        bool done;
    };
    // Task 102 has a pretest and an empty post-test, so it is only tallied by UpdateTask and never
    // marked done. Task 110 is never touched, so the course holds done, partial and untouched
    // tasks. Task 200's post-test ends with a skip.
    for (const TaskProgress& t : {TaskProgress{100, "SRW", "SSS", true}, TaskProgress{101, "SSR", "SSR", true},
                                  TaskProgress{102, "RWK", "", false}, TaskProgress{200, "SRW", "SSK", true}}) {
        // A task that cannot be found fails the whole progress rather than being skipped.
        auto* task = static_cast<Task*>(course->GetObject(OBJ_TASK, t.id));
        if (!task || !answerTest(course, t.id, true, t.pretest) || !answerTest(course, t.id, false, t.postTest))
            return false;
        if (!(t.done ? course->TaskDone(task, false) : course->UpdateTask(task, false, false, false, true, true)))
            return false;
    }
    return true;
}

// A logged-in student on a course with progress at every level, made once per run.
Course* courseWithProgress()
{
    // Only the first call builds; later calls return whatever course the workshop holds, even
    // after a failed first build.
    static bool tried = false;
    if (tried)
        return Workshop().CurrentCourse.get();
    tried = true;
    const QString courseDir = QDir(SceneWorkDir()).filePath(QStringLiteral("dialog-course"));
    // Set before the builder writes the course into that directory.
    Globals().courseDir = courseDir;
    CourseBuilder course(courseDir);
    course.goal(1, QStringLiteral("Entering and Editing Data"))
        .skill(10, 1, QStringLiteral("Typing Numbers and Text"))
        .task(100, 10, QStringLiteral("Entering Numbers"))
        .task(101, 10, QStringLiteral("Entering Text in a Cell"))
        .task(102, 10, QStringLiteral("Entering Dates and Times"))
        .skill(11, 1, QStringLiteral("Formatting Cells"))
        .task(110, 11, QStringLiteral("Bold and Italic"))
        .goal(2, QStringLiteral("Formulas and Functions"))
        .skill(20, 2, QStringLiteral("Adding Columns with SUM"))
        .task(200, 20, QStringLiteral("Summing a Column"))
        .goal(3, QStringLiteral("Charts"));
    // Gives every task the 3 questions that the roll-up in makeProgress sums.
    course.sql(QStringLiteral("UPDATE Task SET Questions = 3"));
    // Task 100's lab has a check, which passed when it last ran.
    course.sql(QStringLiteral("INSERT INTO LabCheck (TaskID, Number, File, Kind, Locator, Expected, Message, Required) "
                              "VALUES (100, 1, 'a.txt', 'contains', '', 'a', 'A message', -1)"));
    course.sql(QStringLiteral("INSERT INTO LabCheckRun (TaskID, RunDate, Passed, Checks, Failed) VALUES (100, '2026-03-02T10:15:00', -1, 1, '')"));
    course.build();
    const QString studentDir = QDir(SceneWorkDir()).filePath(QStringLiteral("dialog-student"));
    course.journalFor(QStringLiteral("ab"), studentDir);
    // The student's Init runs before makeProgress, which works on Workshop().CurrentCourse. On any
    // failure the student is dropped, nullptr is returned, and the three result flags below stay
    // unset.
    Workshop().CurrentStudent = std::make_unique<Student>();
    if (!Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, studentDir, false)
        || !makeProgress(Workshop().CurrentCourse.get())) {
        std::fprintf(stderr, "dialog scenes: the course with progress could not be made\n");
        Workshop().CurrentStudent.reset();
        return nullptr;
    }
    Workshop().CurrentStudent->PreResults = true;
    Workshop().CurrentStudent->PostResults = true;
    Workshop().CurrentStudent->ShowAnswer = true;
    return Workshop().CurrentCourse.get();
}

// inputs is taken by value, so the caller's map is unchanged. "name" and "pretest" replace any
// entries with the same keys, and the title reads, for example, "Post-test (2 of 5)".
Prompt questionPrompt(const QString& kind, bool pretest, const QString& name, const QString& question, QVariantMap inputs)
{
    inputs.insert(QStringLiteral("name"), name);
    inputs.insert(QStringLiteral("pretest"), pretest);
    return Prompt{kind, (pretest ? QStringLiteral("Pretest") : QStringLiteral("Post-test")) + QStringLiteral(" (2 of 5)"), question, 0,
                  inputs};
}

Prompt trueFalse(bool pretest)
{
    return questionPrompt(kTrueFalseDialog, pretest, QStringLiteral("Entering Numbers"),
                          QStringLiteral("A number typed into a cell is aligned on the right side of the cell unless you "
                                         "choose another alignment."),
                          {{QStringLiteral("answer"), 1}, {QStringLiteral("annotation"), QStringLiteral("The correct answer is \"True\".")}});
}

// answer 2 counts from 1 and picks the equal sign, the second of the four choices, which the
// annotation also names.
Prompt multiChoice()
{
    return questionPrompt(kMultiChoiceDialog, false, QStringLiteral("Formulas"),
                          QStringLiteral("Which character must begin every formula?"),
                          {{QStringLiteral("answer"), 2},
                           {QStringLiteral("choices"), QStringList({QStringLiteral("A plus sign (+)"), QStringLiteral("An equal sign (=)"),
                                                                    QStringLiteral("An at sign (@), which older spreadsheet programs "
                                                                                   "accepted in front of a function name"),
                                                                    QStringLiteral("A number sign (#)")})},
                           {QStringLiteral("annotation"),
                            QStringLiteral("Every formula begins with an equal sign; the program then reads the rest of the "
                                           "entry as a calculation instead of text.")}});
}

Prompt shortAnswer()
{
    return questionPrompt(kShortAnswerDialog, false, QStringLiteral("Functions"),
                          QStringLiteral("Which function adds the values of a range of cells?"),
                          {{QStringLiteral("correctText"), QStringLiteral("SUM")},
                           {QStringLiteral("initialText"), QStringLiteral("=")},
                           {QStringLiteral("annotation"), QStringLiteral("The correct answer is \"SUM\".")}});
}

// All report scenes open the report on skill 10, which holds tasks 100 to 102 and their recorded
// answers; only the tab changes. Returns nullptr when the course could not be made.
DBGraphCorrect* report(int tab)
{
    Course* course = courseWithProgress();
    if (!course)
        return nullptr;
    auto* window = new DBGraphCorrect(course->GetObject(OBJ_SKILL, 10), false);
    window->ResultTabs->setCurrentIndex(tab);
    return window;
}

} // namespace

CORVANTIS_SCENE(AssistantRequest, "dialog-assistant-request")
{
    // The second argument lists the replies to offer; AssistantMessage passes an empty list.
    return new DBAssistant(QStringLiteral("Beginning pretest for task:\n\nEntering Dates and Times"), {REPLY_OK, REPLY_SKIP_PRETEST});
}

CORVANTIS_SCENE(AssistantYesNo, "dialog-assistant-yes-no")
{
    return new DBAssistant(QStringLiteral("Congratulations!  You have completed the skill Typing Numbers and Text.  Do you want to "
                                          "continue with the next task in your syllabus?"),
                           {REPLY_YES, REPLY_NO});
}

CORVANTIS_SCENE(AssistantMessage, "dialog-assistant-message")
{
    return new DBAssistant(QStringLiteral("Greetings, Ann."), {});
}

CORVANTIS_SCENE(RequestYesNoCancel, "dialog-request-yes-no-cancel")
{
    // The request scenes differ only in title, text and the number passed as the third argument.
    return new DBRequest(Globals().appTitle,
                         QStringLiteral("The spreadsheet program is still open with your lab file.  Save the changes before the "
                                        "workshop closes it?"),
                         3 + 512);
}

CORVANTIS_SCENE(RequestRecycle, "dialog-request-recycle")
{
    return new DBRequest(QStringLiteral("Student Roster"),
                         QStringLiteral("Ann Brown's directory /home/ann/Corvantis/ab holds her journal and lab files.\n\nMove "
                                        "it to the Recycle Bin, delete it for good, or leave it where it is?"),
                         8);
}

CORVANTIS_SCENE(RequestOK, "dialog-request-ok")
{
    return new DBRequest(Globals().appTitle, QStringLiteral("Start the spreadsheet program, then click OK."), 0);
}

CORVANTIS_SCENE(Progress, "dialog-progress")
{
    auto* window = new DBProgress(QStringLiteral("Loading Course"));
    window->Step(QStringLiteral("Loading the skills of Entering and Editing Data..."), 60);
    return window;
}

CORVANTIS_SCENE(Locate, "dialog-locate")
{
    return new DBLocate(DialogsLocatePrompt(QStringLiteral("/home/ann/Corvantis"), QStringLiteral("the Corvantis Workshop wave files")),
                        QStringLiteral("/home/ann/Corvantis"), QStringLiteral("stop.wav"), 0);
}

CORVANTIS_SCENE(AskPassword, "dialog-ask-password")
{
    auto* window = new DBAsk(Globals().appTitle, QStringLiteral("Enter the password for your Spreadsheets journal."), 0, true,
                             QStringLiteral("secret"));
    return window;
}

CORVANTIS_SCENE(AskName, "dialog-ask-syllabus-name")
{
    return new DBAsk(QStringLiteral("Syllabus Name"), QStringLiteral("What would you like to name the imported syllabus?"), 50, false,
                     QStringLiteral("Week 1 - Entering Data"));
}

CORVANTIS_SCENE(ResetOptions, "dialog-reset-options")
{
    return new DBResetOptions(true, true, false);
}

CORVANTIS_SCENE(FileOpen, "dialog-file-open")
{
    // DontUseNativeDialog makes Qt draw the dialog itself as an ordinary widget, which the scene
    // can return.
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Import Syllabus"), SceneWorkDir());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // ShellNameFilters turns the pipe-separated label and pattern pairs into Qt filter strings.
    // value(1) picks the second one, the syllabus filter, and yields an empty string if fewer than
    // two come back.
    const QStringList filters = ShellNameFilters(QStringLiteral("All Files (*.*)|*.*|Corvantis Syllabus (*.syl)|*.syl"));
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.value(1));
    dialog->selectFile(QStringLiteral(".syl"));
    return dialog;
}

CORVANTIS_SCENE(TrueFalsePretest, "question-true-false-pretest")
{
    // The result is unused; the call makes sure the workshop holds the logged-in student and
    // course before the dialog is built.
    courseWithProgress();
    return new DBTrueFalse(trueFalse(true));
}

CORVANTIS_SCENE(TrueFalseBefore, "question-true-false-before")
{
    courseWithProgress();
    auto* window = new DBTrueFalse(trueFalse(false));
    // Clicks the first answer without calling Respond, while TrueFalseAfter clicks the second and
    // responds sure.
    window->Answer[0]->click();
    return window;
}

CORVANTIS_SCENE(TrueFalseAfter, "question-true-false-after")
{
    courseWithProgress();
    auto* window = new DBTrueFalse(trueFalse(false));
    window->Answer[1]->click();
    window->Respond(RESPONSE_SURE);
    return window;
}

CORVANTIS_SCENE(MultiChoiceBefore, "question-multi-choice-before")
{
    courseWithProgress();
    return new DBMultiChoice(multiChoice());
}

CORVANTIS_SCENE(MultiChoiceAfter, "question-multi-choice-after")
{
    courseWithProgress();
    auto* window = new DBMultiChoice(multiChoice());
    window->Answer[1]->click();
    window->Respond(RESPONSE_UNSURE);
    return window;
}

CORVANTIS_SCENE(ShortAnswerBefore, "question-short-answer-before")
{
    courseWithProgress();
    return new DBShortAnswer(shortAnswer());
}

CORVANTIS_SCENE(ShortAnswerAfter, "question-short-answer-after")
{
    courseWithProgress();
    auto* window = new DBShortAnswer(shortAnswer());
    window->Answer->setPlainText(QStringLiteral("=SUM(B2:B9)"));
    // The answer is typed before Respond is called with RESPONSE_SKIP.
    window->Respond(RESPONSE_SKIP);
    return window;
}

CORVANTIS_SCENE(ReportCourse, "report-course")
{
    return report(0);
}

CORVANTIS_SCENE(ReportGoal, "report-goal")
{
    return report(1);
}

CORVANTIS_SCENE(ReportSkill, "report-skill")
{
    return report(2);
}

CORVANTIS_SCENE(ReportTask, "report-task")
{
    return report(3);
}

CORVANTIS_SCENE(ReportPostOnly, "report-post-test-only")
{
    DBGraphCorrect* window = report(2);
    // Clicks PreResults once on the skill tab, flipping it from the state the report opened with.
    if (window)
        window->PreResults->click();
    return window;
}
