/*
 * Drives the true/false, multiple-choice and short-answer windows, mostly through the tutor on
 * task 100 and sometimes built directly from a Prompt. The tests check when the response buttons
 * are enabled, when the result stays up for Continue, what QuestionExchange carries back and which
 * answer rows are stored. They also check keyboard focus order, result colours in two palettes,
 * the limit on choices and the window's place on the screen. OK[0] to OK[3] are Sure, Unsure, Skip
 * and Skip All, as the results checked here bear out.
 */
#include "QuestionFixture.h"

#include "core/DBUtils.h"
#include "shell/dialogs/DBMultiChoice.h"
#include "shell/dialogs/DBShortAnswer.h"
#include "shell/dialogs/DBTrueFalse.h"
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"
#include "support/Themes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

TEST_F(QuestionWindows, PostTestWithShowAnswerShowsTheResultUntilContinue)
{
    student().PostTest = true;
    student().ShowAnswer = true;
    ASSERT_TRUE(startTask100());

    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    // With only the post-test on, the tutor shows the first of task 100's three questions at once.
    EXPECT_EQ(trueFalse->windowTitle(), QStringLiteral("Post-test (1 of 3)"));
    EXPECT_TRUE(trueFalse->ShowAnswer->isVisible());
    EXPECT_TRUE(trueFalse->ShowAnswer->isChecked());
    // Sure and Unsure stay disabled until an answer is chosen.
    EXPECT_FALSE(trueFalse->OK[0]->isEnabled());
    EXPECT_FALSE(trueFalse->OK[1]->isEnabled());
    // Pressing a choice enables Sure and Unsure; releasing it takes them back.
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    EXPECT_TRUE(trueFalse->OK[0]->isEnabled());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    EXPECT_FALSE(trueFalse->OK[0]->isEnabled());
    EXPECT_FALSE(trueFalse->OK[1]->isEnabled());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    // Answer[1] is False; choosing it clears True.
    QTest::mouseClick(trueFalse->Answer[1], Qt::LeftButton);
    EXPECT_FALSE(trueFalse->Answer[0]->isChecked()) << "one answer at a time";
    const int heightBefore = trueFalse->frameGeometry().height();
    // False with Sure is wrong, since the question's answer is True.
    QTest::mouseClick(trueFalse->OK[0], Qt::LeftButton);

    EXPECT_TRUE(trueFalse->isVisible()) << "the result stays until Continue";
    EXPECT_EQ(trueFalse->Result->text(), QStringLiteral("Incorrect"));
    EXPECT_TRUE(readableIn(trueFalse->Result, Qt::red));
    EXPECT_TRUE(trueFalse->AnswerFrame->isVisible());
    EXPECT_TRUE(trueFalse->Done->isVisible());
    // The result frame makes the window taller than before.
    EXPECT_GT(trueFalse->frameGeometry().height(), heightBefore);
    for (QPushButton* button : trueFalse->OK)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SURE);
    // The answer is passed as the choice's 1-based number: 2 for False.
    EXPECT_EQ(QuestionExchange().answer, 2);
    // The timer stays off while the result is shown; only Continue (Done) asks for the next step.
    EXPECT_FALSE(bar.timer) << "no step before Continue";
    QTest::mouseClick(trueFalse->Done, Qt::LeftButton);
    EXPECT_TRUE(bar.timer);
    stepAfterClose();
    EXPECT_EQ(answerRow("Answers", 1001).value(QStringLiteral("Correct")).toInt(), 0);
    EXPECT_EQ(answerRow("Answers", 1001).value(QStringLiteral("AnswerInt")).toInt(), 2);

    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    ASSERT_EQ(multiChoice->Choice.size(), 4);
    EXPECT_EQ(multiChoice->Choice[1]->text(), QStringLiteral("="));
    QTest::mouseClick(multiChoice->Answer[1], Qt::LeftButton);
    // Unsure on the right choice: correct, but stored with Sure = 0.
    QTest::mouseClick(multiChoice->OK[1], Qt::LeftButton);
    EXPECT_EQ(multiChoice->Result->text(), QStringLiteral("Correct"));
    EXPECT_TRUE(readableIn(multiChoice->Result, Qt::green));
    QTest::keyClick(multiChoice, Qt::Key_Return); // Continue is the default now
    stepAfterClose();
    EXPECT_EQ(answerRow("Answers", 1002).value(QStringLiteral("Correct")).toInt(), -1);
    EXPECT_EQ(answerRow("Answers", 1002).value(QStringLiteral("Sure")).toInt(), 0);

    // The proposed text is no answer yet: Sure waits for a key in the box.
    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    EXPECT_EQ(shortAnswer->Answer->toPlainText(), QStringLiteral("type here"));
    // Sure stays disabled until a key is typed, though the box already holds text.
    EXPECT_FALSE(shortAnswer->OK[0]->isEnabled());
    shortAnswer->Answer->selectAll();
    QTest::keyClicks(shortAnswer->Answer, QStringLiteral("paris"));
    EXPECT_TRUE(shortAnswer->OK[0]->isEnabled());
    // Skip with typed text still reads "Skipped", in pure yellow, and the typed text is still
    // passed on in QuestionExchange's name.
    QTest::mouseClick(shortAnswer->OK[2], Qt::LeftButton);
    EXPECT_EQ(shortAnswer->Result->text(), QStringLiteral("Skipped"));
    EXPECT_EQ(colourOf(shortAnswer->Result), QColor(255, 255, 0));
    EXPECT_EQ(QuestionExchange().name, QStringLiteral("paris"));
    QTest::mouseClick(shortAnswer->Done, Qt::LeftButton);
    stepAfterClose();
    EXPECT_EQ(answerRow("Answers", 1003).value(QStringLiteral("Skipped")).toInt(), -1);
}

TEST_F(QuestionWindows, SkipAllAndAnUntickedShowAnswerCloseAtOnce)
{
    student().PostTest = true;
    student().ShowAnswer = true;
    ASSERT_TRUE(startTask100());

    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    // Unticking ShowAnswer also clears the student's flag, so this and the later windows close on
    // the response.
    QTest::mouseClick(trueFalse->ShowAnswer, Qt::LeftButton);
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    QTest::mouseClick(trueFalse->OK[0], Qt::LeftButton);
    EXPECT_FALSE(trueFalse->isVisible());
    EXPECT_FALSE(student().ShowAnswer) << "the next questions start unticked";
    stepAfterClose();
    EXPECT_EQ(answerRow("Answers", 1001).value(QStringLiteral("Sure")).toInt(), -1);

    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    EXPECT_FALSE(multiChoice->ShowAnswer->isChecked());
    // Ticking the box again does not hold the window open for Skip All.
    QTest::mouseClick(multiChoice->ShowAnswer, Qt::LeftButton);
    QTest::mouseClick(multiChoice->OK[3], Qt::LeftButton);
    EXPECT_FALSE(multiChoice->isVisible()) << "Skip All never shows the result";
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP_ALL);
    EXPECT_TRUE(bar.timer);
}

// The window tells right from wrong itself: it must know every answer the course accepts.
TEST_F(QuestionWindows, AShortAnswerWindowAcceptsTheCoursesAlternatives)
{
    // Adds a second accepted answer for the short-answer question, 1003.
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) "
                                                        "VALUES (9001, 1003, 1, 'Lutetia')")));
    student().PostTest = true;
    student().ShowAnswer = true;
    ASSERT_TRUE(startTask100());
    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    QTest::mouseClick(trueFalse->ShowAnswer, Qt::LeftButton); // the next windows close at once
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    QTest::mouseClick(trueFalse->OK[0], Qt::LeftButton);
    stepAfterClose();
    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    QTest::mouseClick(multiChoice->Answer[1], Qt::LeftButton);
    QTest::mouseClick(multiChoice->OK[0], Qt::LeftButton);
    stepAfterClose();

    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    QTest::mouseClick(shortAnswer->ShowAnswer, Qt::LeftButton); // ticked again: the result stays up
    shortAnswer->Answer->selectAll();
    // The typed text holds the alternative in another case within longer words, and still counts
    // as correct.
    QTest::keyClicks(shortAnswer->Answer, QStringLiteral("its old name, lutetia"));
    QTest::mouseClick(shortAnswer->OK[0], Qt::LeftButton);
    EXPECT_EQ(shortAnswer->Result->text(), QStringLiteral("Correct"));
    QTest::mouseClick(shortAnswer->Done, Qt::LeftButton);
    stepAfterClose();
    EXPECT_EQ(answerRow("Answers", 1003).value(QStringLiteral("Correct")).toInt(), -1);
}

TEST_F(QuestionWindows, PretestHidesTheAnswerAndTheCloseControlSkips)
{
    student().PreTest = true;
    student().ShowAnswer = true;
    ASSERT_TRUE(startTask100());

    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    EXPECT_EQ(trueFalse->windowTitle(), QStringLiteral("Pretest (1 of 3)"));
    // The pretest hides the ShowAnswer box, so Sure closes the window at once.
    EXPECT_FALSE(trueFalse->ShowAnswer->isVisible());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    QTest::keyClick(trueFalse, Qt::Key_Return); // Sure
    EXPECT_FALSE(trueFalse->isVisible());
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1001).value(QStringLiteral("Sure")).toInt(), -1);

    // Chosen but closed with Escape, as with the close control: no answer, a skip.
    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    QTest::mouseClick(multiChoice->Answer[1], Qt::LeftButton);
    // Escape after choosing is a skip, not an answer, and it still asks for the next step.
    QTest::keyClick(multiChoice, Qt::Key_Escape);
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP);
    EXPECT_TRUE(bar.timer);
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1002).value(QStringLiteral("Skipped")).toInt(), -1);

    // Closed by the program (the tutor skipping the task): no step of its own.
    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    EXPECT_FALSE(bar.timer);
    // Closed by the program, the window leaves the timer off and the exchange keeps RESPONSE_SKIP.
    shortAnswer->close();
    EXPECT_FALSE(bar.timer);
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP);
}

// Keys go to the active window's focus, as they do for a student at the keyboard.
QWidget* activated(QWidget* window)
{
    // Keys from QTest go to the focus widget, which only follows an active window.
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return QApplication::focusWidget();
}

QStringList tabChain(int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        // Each Tab goes to the current focus; an empty name is recorded if focus is lost.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    return names;
}

TEST_F(QuestionWindows, KeyboardAloneStartsOnTheFirstAnswerAndEnterNeverSkips)
{
    student().PreTest = true;
    ASSERT_TRUE(startTask100());

    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    // Without the mouse, the focus starts on the first answer.
    EXPECT_EQ(activated(trueFalse), trueFalse->Answer[0]);
    EXPECT_EQ(trueFalse->accessibleDescription(), QStringLiteral("The SUM function adds the values of a range of cells."));
    // Return with no answer neither skips nor closes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(trueFalse->isVisible()) << "Enter before an answer skips nothing";
    EXPECT_FALSE(bar.timer);
    // Reading order: the answers, then the responses. Sure and Unsure join once answered.
    EXPECT_EQ(tabChain(3), (QStringList{QStringLiteral("Answer1"), QStringLiteral("OK2"), QStringLiteral("OK3")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two Backtabs from OK3 land on Answer1; Space chooses False.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(trueFalse->Answer[1]->isChecked());
    EXPECT_EQ(tabChain(2), (QStringList{QStringLiteral("OK0"), QStringLiteral("OK1")}));
    // Back from OK1 to OK0, Sure, which Return presses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(trueFalse->isVisible());
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SURE);
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1001).value(QStringLiteral("AnswerInt")).toInt(), 2);

    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    EXPECT_EQ(activated(multiChoice), multiChoice->Answer[0]);
    // The four answers come first; Sure and Unsure are still disabled, so Skip follows.
    EXPECT_EQ(tabChain(4), (QStringList{QStringLiteral("Answer2"), QStringLiteral("Answer3"),
                                                     QStringLiteral("Answer4"), QStringLiteral("OK2")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    stepAfterClose();

    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    EXPECT_EQ(activated(shortAnswer), shortAnswer->Answer);
}

TEST_F(QuestionWindows, EveryResultCanBeReadInTheDefaultAndADarkTheme)
{
    student().ShowAnswer = true;
    const QPalette plain = QApplication::palette();
    // Each case runs in the default palette and then in the dark one; the plain palette is put
    // back at the end.
    for (const QPalette& palette : {plain, DarkPalette()}) {
        QApplication::setPalette(palette);
        // The answer True is right: True then Sure is correct, False then Sure is not.
        const struct {
            int answer, response;
            const char* result;
        } cases[] = {{0, RESPONSE_SURE, "Correct"}, {1, RESPONSE_SURE, "Incorrect"}, {0, RESPONSE_SKIP, "Skipped"}};
        for (const auto& c : cases) {
            // Built directly from a Prompt, without the tutor; answer 1 means True is right.
            auto* window = new DBTrueFalse(Prompt{kTrueFalseDialog, QStringLiteral("Post-test (1 of 1)"),
                                                  QStringLiteral("The SUM function adds the values of a range of cells."), 0,
                                                  {{QStringLiteral("answer"), 1}}});
            DBQuestion::Show(window);
            QTest::mouseClick(window->Answer[c.answer], Qt::LeftButton);
            QTest::mouseClick(window->OK[c.response], Qt::LeftButton);
            ASSERT_EQ(window->Result->text(), QLatin1String(c.result));
            // The result is judged against its own background if it fills one, else against the
            // window's.
            const QColor ground = window->Result->autoFillBackground() ? window->Result->palette().color(QPalette::Window)
                                                                         : window->palette().color(QPalette::Window);
            EXPECT_GE(ThemeColours::Contrast(colourOf(window->Result), ground), ThemeColours::kTextContrast)
                << c.result << " on " << ground.name().toStdString();
            // The result text is also Continue's accessible description.
            EXPECT_EQ(window->Done->accessibleDescription(), QLatin1String(c.result)) << "heard with the focus on Continue";
            window->close();
        }
    }
    QApplication::setPalette(plain);
}

TEST_F(QuestionWindows, MultipleChoiceShowsAtMostSixChoices)
{
    Globals().debugMode = true;
    QStringList choices;
    for (int i = 1; i <= 8; ++i)
        choices.append(QStringLiteral("Choice %1").arg(i));
    // Eight choices: only the first six get a row, and one message reports the count.
    DBMultiChoice window(Prompt{kMultiChoiceDialog, QStringLiteral("Post-test (1 of 1)"), QStringLiteral("Which?"), 0,
                                {{QStringLiteral("choices"), choices}, {QStringLiteral("answer"), 7}}});
    EXPECT_EQ(window.Answer.size(), 6);
    EXPECT_EQ(window.Choice.last()->text(), QStringLiteral("Choice 6"));
    EXPECT_EQ(screen.messages, QStringList{QStringLiteral("Too many choices for this question: 8")});
}

TEST_F(QuestionWindows, AResultNearTheScreensFootMovesTheWindowUp)
{
    student().ShowAnswer = true;
    auto* window = new DBTrueFalse(Prompt{kTrueFalseDialog, QStringLiteral("Post-test (1 of 1)"),
                                          QStringLiteral("The SUM function adds the values of a range of cells."), 0,
                                          {{QStringLiteral("answer"), 1},
                                           {QStringLiteral("annotation"), QStringLiteral("The correct answer is \"True\".")}}});
    DBQuestion::Show(window);
    const QRect available = window->screen()->availableGeometry();
    // Puts the window's bottom edge on the last available row, so the taller result window must
    // move up and stay inside the available area.
    window->move(window->frameGeometry().left(), available.bottom() + 1 - window->frameGeometry().height());
    QTest::mouseClick(window->Answer[0], Qt::LeftButton);
    QTest::mouseClick(window->OK[0], Qt::LeftButton);
    EXPECT_EQ(window->Result->text(), QStringLiteral("Correct"));
    EXPECT_LE(window->frameGeometry().bottom(), available.bottom());
    EXPECT_GE(window->frameGeometry().top(), available.top());
    window->close();
}

} // namespace
