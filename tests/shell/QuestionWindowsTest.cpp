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
#include "shell/EnterKey.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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
    EXPECT_EQ(trueFalse->windowTitle(), QStringLiteral("Post-test (1 of 3)"));
    EXPECT_TRUE(trueFalse->ShowAnswer->isVisible());
    EXPECT_TRUE(trueFalse->ShowAnswer->isChecked());
    EXPECT_FALSE(trueFalse->OK[0]->isEnabled());
    EXPECT_FALSE(trueFalse->OK[1]->isEnabled());
    // Pressing a choice enables Sure and Unsure; releasing it takes them back.
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    EXPECT_TRUE(trueFalse->OK[0]->isEnabled());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    EXPECT_FALSE(trueFalse->OK[0]->isEnabled());
    EXPECT_FALSE(trueFalse->OK[1]->isEnabled());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    QTest::mouseClick(trueFalse->Answer[1], Qt::LeftButton);
    EXPECT_FALSE(trueFalse->Answer[0]->isChecked()) << "one answer at a time";
    const int heightBefore = trueFalse->frameGeometry().height();
    QTest::mouseClick(trueFalse->OK[0], Qt::LeftButton);

    EXPECT_TRUE(trueFalse->isVisible()) << "the result stays until Continue";
    EXPECT_EQ(trueFalse->Result->text(), QStringLiteral("Incorrect"));
    EXPECT_TRUE(readableIn(trueFalse->Result, Qt::red));
    EXPECT_TRUE(trueFalse->AnswerFrame->isVisible());
    EXPECT_TRUE(trueFalse->Done->isVisible());
    EXPECT_GT(trueFalse->frameGeometry().height(), heightBefore);
    for (QPushButton* button : trueFalse->OK)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SURE);
    EXPECT_EQ(QuestionExchange().answer, 2);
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
    EXPECT_EQ(shortAnswer->Answer->text(), QStringLiteral("type here"));
    EXPECT_FALSE(shortAnswer->OK[0]->isEnabled());
    shortAnswer->Answer->selectAll();
    QTest::keyClicks(shortAnswer->Answer, QStringLiteral("paris"));
    EXPECT_TRUE(shortAnswer->OK[0]->isEnabled());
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
    QTest::mouseClick(multiChoice->ShowAnswer, Qt::LeftButton);
    screen.answers = {MsgBox::Yes};
    QTest::mouseClick(multiChoice->OK[3], Qt::LeftButton);
    EXPECT_EQ(screen.messages, QStringList{QStringLiteral("Skip all the remaining questions of this test?")});
    EXPECT_FALSE(multiChoice->isVisible()) << "Skip All never shows the result";
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP_ALL);
    EXPECT_TRUE(bar.timer);
}

// The window tells right from wrong itself: it must know every answer the course accepts.
TEST_F(QuestionWindows, AShortAnswerWindowAcceptsTheCoursesAlternatives)
{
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
    EXPECT_FALSE(trueFalse->ShowAnswer->isVisible());
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton);
    QTest::keyClick(trueFalse, Qt::Key_Return); // Sure
    EXPECT_FALSE(trueFalse->isVisible());
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1001).value(QStringLiteral("Sure")).toInt(), -1);

    // Chosen but left with Escape, the student agreeing to skip: no answer, a skip.
    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    QTest::mouseClick(multiChoice->Answer[1], Qt::LeftButton);
    screen.answers = {MsgBox::Yes};
    QTest::keyClick(multiChoice, Qt::Key_Escape);
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP);
    EXPECT_TRUE(bar.timer);
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1002).value(QStringLiteral("Skipped")).toInt(), -1);

    // Closed by the program (the tutor skipping the task): no step of its own.
    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    EXPECT_FALSE(bar.timer);
    shortAnswer->close();
    EXPECT_FALSE(bar.timer);
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP);
}

// Keys go to the active window's focus, as they do for a student at the keyboard.
QWidget* activated(QWidget* window)
{
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return QApplication::focusWidget();
}

QStringList tabChain(int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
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
    EXPECT_EQ(activated(trueFalse), trueFalse->Answer[0]);
    EXPECT_EQ(trueFalse->accessibleDescription(), QStringLiteral("The SUM function adds the values of a range of cells."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(trueFalse->isVisible()) << "Enter before an answer skips nothing";
    // Reading order: the answers, then the responses. Sure and Unsure join once answered.
    EXPECT_EQ(tabChain(3), (QStringList{QStringLiteral("Answer1"), QStringLiteral("OK2"), QStringLiteral("OK3")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(trueFalse->Answer[1]->isChecked());
    EXPECT_FALSE(bar.timer);
    EXPECT_EQ(tabChain(2), (QStringList{QStringLiteral("OK0"), QStringLiteral("OK1")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(trueFalse->isVisible());
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SURE);
    stepAfterClose();
    EXPECT_EQ(answerRow("PreAnswers", 1001).value(QStringLiteral("AnswerInt")).toInt(), 2);

    auto* multiChoice = ShownWindow<DBMultiChoice>();
    ASSERT_NE(multiChoice, nullptr);
    EXPECT_EQ(activated(multiChoice), multiChoice->Answer[0]);
    EXPECT_EQ(tabChain(4), (QStringList{QStringLiteral("Answer2"), QStringLiteral("Answer3"),
                                                     QStringLiteral("Answer4"), QStringLiteral("OK2")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    stepAfterClose();

    auto* shortAnswer = ShownWindow<DBShortAnswer>();
    ASSERT_NE(shortAnswer, nullptr);
    EXPECT_EQ(activated(shortAnswer), shortAnswer->Answer);
}

// One key after another into whatever has the focus, as the student types them.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST_F(QuestionWindows, EachKeyDoesWhatItSaysAndNothingIsSkippedWithoutAsking)
{
    EnterKey enterKey; // as the workshop installs it
    qApp->installEventFilter(&enterKey);
    const QString skipOne = QStringLiteral("Skip this question?");
    const QString skipAll = QStringLiteral("Skip all the remaining questions of this test?");
    constexpr int kStillOpen = -99;
    const struct {
        const char* what;
        const char* kind;
        QList<Stroke> keys;
        QList<int> answers;   // to the questions asked, in turn; none: the default (No)
        QStringList asked;
        int response;         // kStillOpen: the window stays and nothing is stored
        int chosen;           // the answer checked (1-based; -1 none), or stored with the response
        QString typed;        // short answer: the text stored
    } cases[] = {
        {"a choice's letter chooses it", "mc", {{Qt::Key_C}}, {}, {}, kStillOpen, 3, {}},
        {"its letter again keeps it", "mc", {{Qt::Key_B}, {Qt::Key_B}}, {}, {}, kStillOpen, 2, {}},
        {"a choice's number chooses it", "mc", {{Qt::Key_4}}, {}, {}, kStillOpen, 4, {}},
        {"F is False", "tf", {{Qt::Key_F}}, {}, {}, kStillOpen, 2, {}},
        {"2 is False", "tf", {{Qt::Key_2}}, {}, {}, kStillOpen, 2, {}},
        {"Enter before an answer presses nothing", "mc", {{Qt::Key_Return}}, {}, {}, kStillOpen, -1, {}},
        {"Enter after one presses Sure, the default", "mc", {{Qt::Key_B}, {Qt::Key_Return}}, {}, {}, RESPONSE_SURE, 2, {}},
        {"Enter on a focused response presses it", "tf", {{Qt::Key_1}, {Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Return}},
         {}, {}, RESPONSE_SKIP, 1, {}},
        {"Escape asks, No by default", "mc", {{Qt::Key_B}, {Qt::Key_Escape}}, {}, {skipOne}, kStillOpen, 2, {}},
        {"Escape agreed to is Skip", "tf", {{Qt::Key_T}, {Qt::Key_Escape}}, {MsgBox::Yes}, {skipOne}, RESPONSE_SKIP, 1, {}},
        {"Skip All asks once, No by default", "mc", {{Qt::Key_A, Qt::AltModifier}}, {}, {skipAll}, kStillOpen, -1, {}},
        {"Skip All agreed to", "tf", {{Qt::Key_A, Qt::AltModifier}}, {MsgBox::Yes}, {skipAll}, RESPONSE_SKIP_ALL, -1, {}},
        {"Enter on the proposed text answers nothing", "sa", {{Qt::Key_Return}}, {}, {}, kStillOpen, -1, {}},
        {"a short answer is one line: Enter is Sure", "sa", {{Qt::Key_End}, {Qt::Key_S}, {Qt::Key_Return}, {Qt::Key_X}}, {}, {},
         RESPONSE_SURE, -1, QStringLiteral("type heres")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString kind = QString::fromLatin1(c.kind);
        const QVariantMap inputs = {{QStringLiteral("answer"), 2},
                                    {QStringLiteral("pretest"), true},
                                    {QStringLiteral("initialText"), QStringLiteral("type here")},
                                    {QStringLiteral("choices"), QStringList{QStringLiteral("+"), QStringLiteral("="), QStringLiteral("@"), QStringLiteral("#")}}};
        const Prompt prompt{kind == QLatin1String("mc") ? kMultiChoiceDialog : kind == QLatin1String("tf") ? kTrueFalseDialog : kShortAnswerDialog,
                            QStringLiteral("Pretest (1 of 1)"), QStringLiteral("Which?"), 0, inputs};
        DBQuestion* window = kind == QLatin1String("mc")   ? static_cast<DBQuestion*>(new DBMultiChoice(prompt))
                             : kind == QLatin1String("tf") ? static_cast<DBQuestion*>(new DBTrueFalse(prompt))
                                                           : static_cast<DBQuestion*>(new DBShortAnswer(prompt));
        QPointer<DBQuestion> alive(window);
        DBQuestion::Show(window);
        activated(window);
        QuestionExchange().dialogResult = RESPONSE_NONE;
        screen.messages.clear();
        screen.answers = c.answers;
        for (const Stroke& stroke : c.keys) {
            if (!alive || !alive->isVisible())
                break;
            QTest::keyClick(QApplication::focusWidget(), stroke.key, stroke.modifiers);
        }
        // A mnemonic clicks its button a moment after the key.
        QTest::qWaitFor([&] { return screen.messages.size() >= c.asked.size(); }, 5000);
        EXPECT_EQ(screen.messages, c.asked);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.response == kStillOpen) {
            ASSERT_TRUE(alive && alive->isVisible()) << "the window stays";
            EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_NONE) << "nothing stored";
            if (auto* choices = dynamic_cast<DBMultiChoice*>(window)) {
                for (int i = 0; i < choices->Answer.size(); ++i)
                    EXPECT_EQ(choices->Answer[i]->isChecked(), i + 1 == c.chosen) << "choice " << i + 1;
            } else if (auto* trueFalse = dynamic_cast<DBTrueFalse*>(window)) {
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(trueFalse->Answer[i]->isChecked(), i + 1 == c.chosen) << "button " << i;
            }
            window->close();
        } else {
            EXPECT_FALSE(alive && alive->isVisible()) << "the window closed";
            EXPECT_EQ(QuestionExchange().dialogResult, c.response);
            if (kind == QLatin1String("sa"))
                EXPECT_EQ(QuestionExchange().name, c.typed);
            else
                EXPECT_EQ(QuestionExchange().answer, c.chosen);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bar.timer = false;
    }
    qApp->removeEventFilter(&enterKey);
}

// One answer of several is chosen: a screen reader hears radio buttons, named by the answer.
TEST_F(QuestionWindows, AnswersAreReadAsRadioButtonsOfWhichOneIsChosen)
{
    DBTrueFalse window(Prompt{kTrueFalseDialog, QStringLiteral("Pretest (1 of 1)"), QStringLiteral("Which?"), 0,
                              {{QStringLiteral("answer"), 1}, {QStringLiteral("pretest"), true}}});
    const auto read = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    for (QPushButton* answer : window.Answer)
        EXPECT_EQ(read(answer)->role(), QAccessible::RadioButton);
    EXPECT_EQ(read(window.Answer[0])->text(QAccessible::Name), QStringLiteral("True"));
    EXPECT_EQ(read(window.OK[0])->role(), QAccessible::Button) << "the responses stay buttons";
    read(window.Answer[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(read(window.Answer[1])->state().checked);
    EXPECT_FALSE(read(window.Answer[0])->state().checked);
    EXPECT_TRUE(window.OK[0]->isEnabled()) << "chosen as by a click";
}

TEST_F(QuestionWindows, EveryResultCanBeReadInTheDefaultAndADarkTheme)
{
    student().ShowAnswer = true;
    const QPalette plain = QApplication::palette();
    for (const QPalette& palette : {plain, DarkPalette()}) {
        QApplication::setPalette(palette);
        // The answer True is right: True then Sure is correct, False then Sure is not.
        const struct {
            int answer, response;
            const char* result;
        } cases[] = {{0, RESPONSE_SURE, "Correct"}, {1, RESPONSE_SURE, "Incorrect"}, {0, RESPONSE_SKIP, "Skipped"}};
        for (const auto& c : cases) {
            auto* window = new DBTrueFalse(Prompt{kTrueFalseDialog, QStringLiteral("Post-test (1 of 1)"),
                                                  QStringLiteral("The SUM function adds the values of a range of cells."), 0,
                                                  {{QStringLiteral("answer"), 1}}});
            DBQuestion::Show(window);
            QTest::mouseClick(window->Answer[c.answer], Qt::LeftButton);
            QTest::mouseClick(window->OK[c.response], Qt::LeftButton);
            ASSERT_EQ(window->Result->text(), QLatin1String(c.result));
            const QColor ground = window->Result->autoFillBackground() ? window->Result->palette().color(QPalette::Window)
                                                                         : window->palette().color(QPalette::Window);
            EXPECT_GE(ThemeColours::Contrast(colourOf(window->Result), ground), ThemeColours::kTextContrast)
                << c.result << " on " << ground.name().toStdString();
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
    window->move(window->frameGeometry().left(), available.bottom() + 1 - window->frameGeometry().height());
    QTest::mouseClick(window->Answer[0], Qt::LeftButton);
    QTest::mouseClick(window->OK[0], Qt::LeftButton);
    EXPECT_EQ(window->Result->text(), QStringLiteral("Correct"));
    EXPECT_LE(window->frameGeometry().bottom(), available.bottom());
    EXPECT_GE(window->frameGeometry().top(), available.top());
    window->close();
}

} // namespace
