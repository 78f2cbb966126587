/*
 * Builds, once per run, a three-goal course and forty student journals on disk, then opens them in
 * a class window for each screenshot scene. classOnDisk makes the course with CourseBuilder and
 * adds three multiple-choice questions to each task. It then writes each student's pretest and
 * post-test answers, task tallies and lab check runs straight into that student's journal
 * database. Every value comes from one seeded generator, so each run yields the same class.
 * classWindow hands the cached course path and member list to a new ClassWindow and picks the
 * view, after which some scenes set a combo box or export a PDF.
 */
#include "Scene.h"

#include "classview/ClassExport.h"
#include "core/Paths.h"
#include "course/Calibration.h"
#include "course/CourseObject.h"
#include "shell/classview/ClassWindow.h"
#include "support/CourseBuilder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>

#include <cstdio>

namespace {

const QStringList kFirstNames = {"Maria", "Jonas", "Aiko", "Samuel", "Lena", "Omar", "Priya", "Tomas", "Chloe", "Kwame"};
const QStringList kLastNames = {"Garcia", "Becker", "Tanaka", "Okafor"};

// Shared by every class scene: the built course's database path and one member entry per student
// (id, name and journal directory), in the order the students were made.
struct ClassOnDisk {
    QString courseDatabase;
    QList<ClassModel::Member> members;
};

// Forty students some way into a course of three goals, their answers and confidence
// spread as a real class's would be, and one student whose journal is missing.
const ClassOnDisk* classOnDisk()
{
    // Filled only after a successful build; a failed build returns nullptr and leaves it empty, so
    // the next call builds again.
    static std::unique_ptr<ClassOnDisk> made;
    if (made)
        return made.get();
    const QString work = QDir(SceneWorkDir()).filePath(QStringLiteral("class"));
    CourseBuilder course(QDir(work).filePath(QStringLiteral("course")), QStringLiteral("OFFICE"),
                         QStringLiteral("Spreadsheets for the Office"));
    course.goal(1, QStringLiteral("Entering Data"))
        .skill(10, 1, QStringLiteral("Typing into Cells"))
        .task(100, 10, QStringLiteral("Numbers"), 1)
        .task(101, 10, QStringLiteral("Text and Labels"), 2)
        .skill(11, 1, QStringLiteral("Formatting Cells"))
        .task(110, 11, QStringLiteral("Number Formats"), 3)
        .goal(2, QStringLiteral("Formulas and Functions"))
        .skill(20, 2, QStringLiteral("Sums and Averages"))
        .task(200, 20, QStringLiteral("Adding a Column"), 4)
        .task(201, 20, QStringLiteral("The Average of a Range"), 5)
        .goal(3, QStringLiteral("Charts"))
        .skill(30, 3, QStringLiteral("Column Charts"))
        .task(300, 30, QStringLiteral("A Chart of Monthly Sales"), 6)
        .syllabus(5, QStringLiteral("Formulas first"), {{OBJ_GOAL, 2}});
    // Students reach tasks in this order, so a student who reached three tasks has answers for
    // 100, 101 and 110 only.
    const QList<qint32> tasks = {100, 101, 110, 200, 201, 300};
    // Questions as an author writes them: a text each, a name only now and then.
    const QStringList texts = {"Which key moves to the next cell?", "What does a cell hold after you type 1/2?",
                               "Where does a long number show its digits?", "Which sign starts a label?",
                               "How is text aligned by default?", "Which width fits a column to its text?",
                               "Which format shows 0.5 as 50%?", "How many decimals does Currency show?",
                               "Which format keeps leading zeros?", "Which sign starts a formula?",
                               "What does =SUM(B2:B6) add?", "Which key fills a formula down?",
                               "Which function gives the average?", "What does AVERAGE do with empty cells?",
                               "Which range holds the first five rows of column C?", "Which chart compares months?",
                               "Where does the chart take its labels from?", "How do you move a chart to a sheet of its own?"};
    // Each question gets ID task*10+n and each choice (task*10+n)*10+c, so task 201's second
    // question is 2012 with choices 20121 to 20123; the journals below use the same question IDs.
    // Only the second question of the tasks at even indexes (100, 110, 201) gets a name, and
    // texts[t*3+n-1] walks the eighteen texts three per task.
    for (int t = 0; t < tasks.size(); ++t) {
        const qint32 task = tasks[t];
        for (int n = 1; n <= 3; ++n)
            course.sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question) "
                                      "VALUES (?1, ?2, ?3, 2, 1, ?4, ?5)"),
                       {task * 10 + n, task, n, n == 2 && t % 2 == 0 ? QStringLiteral("Check %1").arg(task) : QString(),
                        texts[t * 3 + n - 1]});
        for (int n = 1; n <= 3; ++n) {
            for (int c = 1; c <= 3; ++c)
                course.sql(QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) VALUES (?1, ?2, ?3, ?4)"),
                           {(task * 10 + n) * 10 + c, task * 10 + n, c, QStringLiteral("Answer %1").arg(QChar(QLatin1Char('A' + c - 1)))});
        }
    }
    course.build();

    auto result = std::make_unique<ClassOnDisk>();
    result->courseDatabase = course.databasePath();
    // A 32-bit linear congruential generator that wraps on overflow and starts from seed 7;
    // next(range) returns (seed >> 16) % range, in 0..range-1. Every draw below moves the seed, so
    // adding, dropping or reordering a draw changes this student's values and those of every later
    // student.
    quint32 seed = 7;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(range));
    };
    for (int s = 0; s < 40; ++s) {
        // First names cycle fastest and the last name steps once every ten students: s=23 takes
        // first name index 3 and last name index 2, giving forty different names.
        const QString name = kFirstNames[s % kFirstNames.size()] + QLatin1Char(' ') + kLastNames[s / kFirstNames.size() % kLastNames.size()];
        const QString id = QStringLiteral("s%1").arg(s + 1, 3, 10, QLatin1Char('0'));
        const QString dir = QDir(work).filePath(id);
        // Student s018 is listed as a member but gets no journal and draws nothing from the
        // generator.
        if (s == 17) {
            result->members.append({id, name, dir});
            continue;
        }
        course.journalFor(id, dir);
        EngineError error;
        // Any journal that fails to open abandons the whole class, and classWindow passes the
        // nullptr on.
        auto db = Database::open(UtilsJoinPath(dir, QStringLiteral("Journal.mdb")), false, error);
        if (!db) {
            std::fprintf(stderr, "the class scenes' journal could not be opened\n");
            return nullptr;
        }
        db->execute(QStringLiteral("UPDATE Student SET Name = ?1"), error, {name});
        const int ability = 30 + next(70);
        const int reached = 1 + next(int(tasks.size()));
        for (int t = 0; t < reached; ++t) {
            const qint32 task = tasks[t];
            // Only students with ability above 85 can test out, and then only one time in three. A
            // task that was tested out is never also marked skipped.
            const bool testedOut = ability > 85 && next(3) == 0;
            for (const bool pre : {true, false}) {
                for (int n = 1; n <= 3; ++n) {
                    // The pretest is answered twenty points worse: with ability 60, a pretest
                    // question is right 40 times in 100 and a post-test question 60 times. Sure is
                    // -1 only when the answer is also right, while Confidence records sureness
                    // alone. A wrong answer stores choice 2 or 3 against the right choice 1.
                    const bool right = next(100) < (pre ? ability - 20 : ability);
                    const bool sure = next(100) < ability;
                    db->execute(QStringLiteral("INSERT INTO %1 (ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, "
                                               "AnswerText, Confidence) VALUES (?1, ?2, -1, 0, ?3, ?4, ?5, '', ?6)")
                                    .arg(pre ? "PreAnswers" : "Answers"),
                                error,
                                {task * 10 + n, task, right ? -1 : 0, right && sure ? -1 : 0, right ? 1 : 2 + next(2),
                                 sure ? CONFIDENCE_SURE : CONFIDENCE_UNSURE});
                }
            }
            // The correct counts are read back from the rows just inserted, so this must follow
            // the answer loop. The day advances two per task index (index 2 gives 06) and the hour
            // falls between 9 and 16.
            db->execute(QStringLiteral("UPDATE Task SET Done = -1, TestedOut = ?1, TaskSkipped = ?2, DoneDate = ?3, "
                                       "PreAnswered = 3, PreCorrect = (SELECT COUNT(*) FROM PreAnswers WHERE TaskID = ?4 AND Correct = -1), "
                                       "Answered = 3, Correct = (SELECT COUNT(*) FROM Answers WHERE TaskID = ?4 AND Correct = -1) "
                                       "WHERE ID = ?4"),
                        error,
                        {testedOut ? -1 : 0, !testedOut && next(12) == 0 ? -1 : 0,
                         QStringLiteral("2026-03-%1T%2:15:00").arg(2 + t * 2, 2, 10, QLatin1Char('0')).arg(9 + next(8), 2, 10, QLatin1Char('0')),
                         task});
            // About one reached task in three gets a lab check run, which passes half the time.
            if (next(3) == 0)
                db->execute(QStringLiteral("INSERT INTO LabCheckRun (TaskID, RunDate, Passed, Checks, Failed) VALUES (?1, ?2, ?3, 3, '')"),
                            error, {task, QStringLiteral("2026-03-%1T08:40:00").arg(2 + t * 2, 2, 10, QLatin1Char('0')), next(2) ? -1 : 0});
        }
        result->members.append({id, name, dir});
    }
    made = std::move(result);
    return made.get();
}

// Each call opens a new window on the cached class, and the caller owns it.
ClassWindow* classWindow(ClassWindow::View view)
{
    const ClassOnDisk* onDisk = classOnDisk();
    if (!onDisk)
        return nullptr;
    auto* window = new ClassWindow;
    window->OpenClass(onDisk->courseDatabase, onDisk->members);
    window->ShowView(view);
    return window;
}

} // namespace

CORVANTIS_SCENE(ClassMatrix, "class-matrix")
{
    return classWindow(ClassWindow::MatrixView);
}

CORVANTIS_SCENE(ClassMatrixSkills, "class-matrix-skills")
{
    ClassWindow* window = classWindow(ClassWindow::MatrixView);
    if (window)
        window->Level->setCurrentIndex(1);
    return window;
}

CORVANTIS_SCENE(ClassGradebook, "class-gradebook")
{
    return classWindow(ClassWindow::GradebookView);
}

CORVANTIS_SCENE(ClassGains, "class-gains")
{
    return classWindow(ClassWindow::GainsView);
}

CORVANTIS_SCENE(ClassItems, "class-item-analysis")
{
    return classWindow(ClassWindow::ItemsView);
}

CORVANTIS_SCENE(ClassTimeline, "class-timeline")
{
    ClassWindow* window = classWindow(ClassWindow::TimelineView);
    if (window)
        window->Student->setCurrentIndex(3);
    return window;
}

CORVANTIS_SCENE(ClassConfidence, "class-confidence")
{
    return classWindow(ClassWindow::ConfidenceView);
}

CORVANTIS_SCENE(ClassNotRead, "class-not-read")
{
    return classWindow(ClassWindow::UnreadView);
}

// The matrix as printed: the PDF export's first page, rendered by pdftoppm.
CORVANTIS_SCENE(ClassMatrixPdf, "class-matrix-pdf")
{
    ClassWindow* window = classWindow(ClassWindow::MatrixView);
    if (!window)
        return nullptr;
    window->Level->setCurrentIndex(2);
    const QString pdf = QDir(SceneWorkDir()).filePath(QStringLiteral("class/matrix.pdf"));
    QString reason;
    // The window is needed only for the export and is deleted whether or not the PDF was written.
    // On failure, reason holds the export's message.
    const bool written = window->ExportTo(QStringLiteral("pdf"), pdf, reason);
    delete window;
    if (!written) {
        std::fprintf(stderr, "the class PDF could not be written: %s\n", qPrintable(reason));
        return nullptr;
    }
    const QString page = QDir(SceneWorkDir()).filePath(QStringLiteral("class/matrix-page"));
    // With -singlefile, pdftoppm writes only the first page, at 60 dpi, to page plus ".png". Any
    // nonzero result, including the program failing to start, ends the scene with nullptr.
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       QStringLiteral("-singlefile"), pdf, page})
        != 0) {
        std::fprintf(stderr, "pdftoppm could not render the class PDF\n");
        return nullptr;
    }
    auto* label = new QLabel;
    label->setPixmap(QPixmap(page + QStringLiteral(".png")));
    label->setWindowTitle(QStringLiteral("matrix.pdf, page 1"));
    return label;
}
