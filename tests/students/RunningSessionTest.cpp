/*
 * Runs each menu operation in kCases while a running tutor session has a pretest question open,
 * and checks the result twice: once declining and once accepting the stop question. SetUp adds a
 * one-question task to the course, puts ab and cd on the roster, logs ab in, and starts the tutor,
 * so the scripted true/false dialog stays open under kQuestionWindow. The declining test checks
 * that the session, course, path and student survive, then closes the question and counts the
 * answer in the journal. The accepting test checks that the session and its window are gone before
 * the operation's own check runs. It then sends the window's late steps to confirm that nothing
 * restarts.
 */
#include "StartupFixture.h"

#include "course/Task.h"
#include "students/StartupTutor.h"
#include "students/StudentRoster.h"
#include "tutor/TutorDialogs.h"

#include <functional>

namespace {

// The exact text the stop question must show, including its double space.
const QString kStopQuestion = QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?");
// The handle the scripted question dialog reports; the fake control center tracks the window as
// open or closed by this number.
constexpr quint32 kQuestionWindow = 42;

// Declared ahead so that SessionCase's callbacks can take the fixture by reference.
class RunningSessionTest;

// Something the student does from a menu while a question of the session is open. It
// frees or reloads the course (or resets its progress) once the session is stopped.
struct SessionCase {
    // Printed by PrintTo and used as the suffix of each instantiated test's name.
    const char* name;
    // The prompts shown before the stop question, and after it when it was answered Yes.
    std::function<void(RunningSessionTest&)> before;
    // Queued only by the accepting test, because these prompts appear only after Yes; null when
    // there are none.
    std::function<void(RunningSessionTest&)> afterYes;
    // Runs the operation; it must return false when the stop question is declined and true when it
    // is accepted.
    std::function<bool(RunningSessionTest&)> act;
    // What the accepted operation left behind.
    std::function<void(RunningSessionTest&)> check;
};

// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The public using-declarations let the lambdas in kCases, which are not members, reach the screen
// and the current student ID.
class RunningSessionTest : public StartupFixture, public ::testing::WithParamInterface<SessionCase> {
public:
    using StartupFixture::screen;
    using StartupFixture::studentId;
    // abDir is ab's roster directory; moved is dir/moved/ab, which gets a copy of ab's journal so
    // that a move there finds one.
    QString abDir;
    QString moved;

protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        startedOn();
        {
            // The course database object is destroyed at the end of this block, before login opens
            // the course.
            EngineError error;
            auto course = Database::open(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb")), false, error);
            ASSERT_TRUE(course);
            // Adds question 1001 to task 100, and sets the task's Questions count to match, so the
            // pretest has exactly one question to show.
            ASSERT_TRUE(course->execute(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, "
                                                       "Annotation, InitAnswer, AnswerText) VALUES (1001, 100, 1, 1, 1, 'Q', "
                                                       "'Is it true?', '', '', '')"),
                                        error));
            ASSERT_TRUE(course->execute(QStringLiteral("UPDATE Task SET Questions = 1 WHERE ID = 100"), error));
        }
        abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
        rosterStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
        moved = dir.file(QStringLiteral("moved/ab"));
        ASSERT_TRUE(QDir().mkpath(moved));
        ASSERT_TRUE(QFile::copy(UtilsJoinPath(abDir, QStringLiteral("Journal.mdb")), UtilsJoinPath(moved, QStringLiteral("Journal.mdb"))));
        bool retry = false;
        ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
        Student& student = *Workshop().CurrentStudent;
        // With only PreTest set, starting the tutor enters pretest mode, which the assertion on
        // Mode confirms.
        student.PreTest = true;
        student.Labs = student.PostTest = student.Results = false;

        // The pretest's question stays open: the session holds the task and a cursor on
        // the journal's questions until the window closes.
        screen.expect(kTrueFalseDialog, QStringLiteral("Is it true?"), ok({{QStringLiteral("window"), kQuestionWindow}}));
        // Registers the window as open in the fake control center, matching the handle the dialog
        // reported.
        bar.openWindows.insert(kQuestionWindow);
        ASSERT_TRUE(StartupStartTutor(Workshop().CurrentSyllabus.get()));
        ASSERT_TRUE(Workshop().TutorRunning);
        ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_PRETEST);
        screen.verify();
    }
    void TearDown() override
    {
        // Ends any session a test left running before the fixture clears the workshop state.
        StartupStopTutor();
        StartupFixture::TearDown();
    }

    // The student closes the question window and the tutor timer runs the step.
    void closeTheQuestion()
    {
        // The window leaves the open set first, then its step runs; the tutor timer is then
        // stepped until the session stops or no timer is set, capped at 100 steps.
        bar.openWindows.remove(kQuestionWindow);
        StartupNextStep(kQuestionWindow);
        for (int i = 0; i < 100 && Workshop().TutorRunning && bar.timer; ++i)
            StartupNextStep();
    }

    int pretestAnswers()
    {
        EngineError error;
        // Opens the logged-in student's journal read-only and counts the recorded answers to
        // question 1001.
        auto db = Database::open(UtilsJoinPath(Student::Path(), QStringLiteral("Journal.mdb")), true, error);
        auto rs = db ? db->openRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM PreAnswers WHERE ID = 1001"), error) : nullptr;
        QVariant count;
        // Returns -1 when the journal or the count cannot be read, so a read failure differs from
        // zero answers.
        return rs && !rs->eof() && rs->value(QStringLiteral("N"), count) ? count.toInt() : -1;
    }
};

// The edit-student reply keeps Ann Bee's names but changes her directory.
Reply editedTo(const QString& directory)
{
    return ok({{QStringLiteral("fullName"), QStringLiteral("Ann Bee")},
               {QStringLiteral("firstName"), QStringLiteral("Ann")},
               {QStringLiteral("directory"), directory}});
}

const QString kLogInTheGuest =
    QStringLiteral("This student is currently logged in student.  Do you want to log in as Guest in order to proceed?");

// Five operations. Only ResetOfTheTaskUnderWay has no check of its own: the accepting test's
// checks on the stopped session cover it.
const SessionCase kCases[] = {
    {"StudentInfoDirectoryChange", nullptr, nullptr,
     [](RunningSessionTest& t) { return Workshop().CurrentStudent->MoveTo(t.moved); },
     [](RunningSessionTest& t) { EXPECT_EQ(Student::Path(), t.moved); }},
    {"RosterEditOfTheLoggedInStudentsDirectory",
     [](RunningSessionTest& t) { t.screen.expect(kEditStudentDialog, {}, editedTo(t.moved)); }, nullptr,
     [](RunningSessionTest&) { return RosterEdit(1); },
     [](RunningSessionTest& t) { EXPECT_EQ(Student::Path(), t.moved); }},
    {"LoginOfAnotherStudent", nullptr, nullptr,
     [](RunningSessionTest&) {
         bool retry = false;
         return StartupLogin(QStringLiteral("cd"), {}, retry);
     },
     [](RunningSessionTest& t) { EXPECT_EQ(t.studentId(), QStringLiteral("cd")); }},
    {"RosterDeleteOfTheLoggedInStudent",
     [](RunningSessionTest& t) { t.screen.expectMessage(kLogInTheGuest, MsgBox::Yes); },
     [](RunningSessionTest& t) {
         t.screen.expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"),
                         Reply{10, {}});
     },
     [](RunningSessionTest&) { return RosterDelete(1); },
     [](RunningSessionTest&) { EXPECT_TRUE(Workshop().GuestLoggedIn); }},
    {"ResetOfTheTaskUnderWay", nullptr, nullptr,
     [](RunningSessionTest&) {
         Course* course = Workshop().CurrentCourse.get();
         // Resets task 100, the task the open pretest question belongs to.
         return course->Reset({course->GetObject(OBJ_TASK, 100)}, {}, true, true, false);
     },
     nullptr},
};

// Declining keeps the session and the course it walks: the open question is answered
// into the same journal afterwards.
TEST_P(RunningSessionTest, DecliningToStopKeepsTheSessionAndItsCourse)
{
    const SessionCase& c = GetParam();
    // The course pointer and student path are captured so the test can prove that neither was
    // freed, reloaded or moved.
    const Course* course = Workshop().CurrentCourse.get();
    const QString path = Student::Path();
    if (c.before)
        c.before(*this);
    screen.expectMessage(kStopQuestion, MsgBox::No);

    EXPECT_FALSE(c.act(*this));

    screen.verify();
    ASSERT_TRUE(Workshop().TutorRunning);
    EXPECT_EQ(Workshop().CurrentCourse.get(), course);
    EXPECT_EQ(Student::Path(), path);
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
    // The question is still answerable after declining, and its answer lands in ab's journal:
    // exactly one PreAnswers row.
    closeTheQuestion();
    EXPECT_EQ(pretestAnswers(), 1);
}

// Accepting stops the session as Stop Tutor does (its question window goes) before the
// course is touched; the window's late step finds no session to run.
TEST_P(RunningSessionTest, AcceptingStopsTheSessionFirst)
{
    const SessionCase& c = GetParam();
    if (c.before)
        c.before(*this);
    screen.expectMessage(kStopQuestion, MsgBox::Yes);
    if (c.afterYes)
        c.afterYes(*this);

    EXPECT_TRUE(c.act(*this));

    screen.verify();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_FALSE(Workshop().CurrentTutor);
    // Stopping the session closed the question window through the fake control center.
    EXPECT_TRUE(bar.closedWindows.contains(kQuestionWindow));
    if (c.check)
        c.check(*this);
    // The closed window's step and a timer step arrive after the session has stopped; neither may
    // start it again.
    StartupNextStep(kQuestionWindow);
    StartupNextStep();
    EXPECT_FALSE(Workshop().TutorRunning);
}

// The case names are plain identifiers, so they serve directly as test-name suffixes.
INSTANTIATE_TEST_SUITE_P(Operations, RunningSessionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

} // namespace
