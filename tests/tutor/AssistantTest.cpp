/*
 * Tests how Assistant turns message and request numbers into assistant windows, using a
 * ScriptedScreen that checks each expected prompt and supplies its reply. Each test builds the
 * fixture course and gives the workshop a current student, since offered help is recorded on that
 * student. The tests cover whether a message depends on the verbose setting, the buttons offered
 * and the code returned, debug messages for numbers out of range, the limit on buttons, and
 * starting or failing to find the tutorial program.
 */
#include "course/CourseFixture.h"

#include "core/Registry.h"
#include "tutor/Assistant.h"

#include <QFile>
#include <QThread>

namespace {

// A reply holding only the code of the button pressed, with no outputs.
Reply pressed(int code)
{
    return Reply{code, {}};
}

class AssistantTest : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        builder->build();
        // OfferHelp records what was offered on the current student, so one must exist.
        Workshop().CurrentStudent = std::make_unique<Student>();
    }
    // The "voice" input the index-th shown window was given.
    QString voiceOf(int index) const { return screen.shown().at(index).inputs.value(QStringLiteral("voice")).toString(); }

    ScriptedScreen screen;
    Assistant assistant;
};

TEST_F(AssistantTest, VerboseOnlyMessagesNeedTheVerboseManner)
{
    const QString text = QStringLiteral("Beginning post-test for task:\r\n\r\nSorting basics");
    assistant.VerboseMessages = false;
    assistant.message(1006, QStringLiteral("Sorting basics"));
    // With the verbose setting off, a verbose-only message shows nothing at all.
    EXPECT_TRUE(screen.shown().isEmpty());
    assistant.VerboseMessages = true;
    screen.expect(kAssistantDialog, text, pressed(REPLY_CANCEL));
    assistant.message(1006, QStringLiteral("Sorting basics"));
    EXPECT_EQ(voiceOf(0), QStringLiteral("bgnpst31"));
    // A message offers no buttons; the window only shows the text.
    EXPECT_TRUE(screen.shown().at(0).inputs.value(QStringLiteral("buttons")).toList().isEmpty());

    // Messages shown always ignore the manner.
    assistant.VerboseMessages = false;
    screen.expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed the skill Typing."), pressed(REPLY_CANCEL));
    assistant.message(1008, QStringLiteral("Typing"));
}

TEST_F(AssistantTest, RequestsReturnTheButtonPressed)
{
    struct Case {
        int number;
        const char* data;
        QString text;
        int press;
        int reply;
    };
    // Each case gives the request number, the data inserted into its text, the button pressed and
    // the code Request must return.
    const Case cases[] = {
        {2003, "Numbers",
         QStringLiteral("Congratulations!  You have completed the task Numbers.  Do you want to continue with the next task in your syllabus?"),
         REPLY_CANCEL, REPLY_CANCEL},
        {2006, "Spreadsheets",
         QStringLiteral("Congratulations!  You have completed the course Spreadsheets.  Do you want to continue with the next task in your syllabus?"),
         REPLY_YES, REPLY_YES},
        {2008, "Numbers", QStringLiteral("Beginning pretest for task:\r\n\r\nNumbers"), REPLY_SKIP_PRETEST, REPLY_SKIP_PRETEST},
        {2001, "", QStringLiteral("You have confidently answered the questions correctly.  Would you like to skip this task?"), REPLY_NO,
         REPLY_NO},
        // A reply that was not offered is the window closed without a button.
        {2023, "", QStringLiteral("Are you a new user?"), REPLY_SKIP_PRETEST, REPLY_CANCEL},
    };
    for (const Case& c : cases) {
        screen.expect(kAssistantDialog, c.text, pressed(c.press));
        // The case number is streamed so that a failing case can be told apart.
        EXPECT_EQ(assistant.Request(c.number, QString::fromLatin1(c.data)), c.reply) << c.number;
    }
    // The third window shown, request 2008, offers OK and Skip Pretest.
    EXPECT_EQ(screen.shown().at(2).inputs.value(QStringLiteral("buttons")).toList(), QVariantList({REPLY_OK, REPLY_SKIP_PRETEST}));
    EXPECT_EQ(screen.shown().at(0).title, QStringLiteral("Corvantis Tutor"));
}

TEST_F(AssistantTest, RangeAndUnknownNumbers)
{
    // Debug mode turns each bad number into an error message box, which the screen expects in this
    // order.
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Request ID is out of range: 1999"))
        .expectMessage(QStringLiteral("Message ID is out of range: 2001"))
        .expectMessage(QStringLiteral("Unknown message: 1500"))
        .expectMessage(QStringLiteral("Unknown Request: 2500"))
        .expectMessage(QStringLiteral("Tutorial ID is out of range: 4999"))
        .expectMessage(QStringLiteral("Offer help is out of range: 4"))
        .expectMessage(QStringLiteral("Unknown help ID: 2"));
    // Request returns 0 for a number out of range or unknown.
    EXPECT_EQ(assistant.Request(1999), 0);
    assistant.message(2001);
    assistant.message(1500);
    EXPECT_EQ(assistant.Request(2500), 0);
    assistant.Tutorial(4999, false);
    assistant.OfferHelp(4);
    assistant.OfferHelp(2);

    // Quietly: an unknown request is an empty message with OK.
    screen.verify();
    assistant.VerboseMessages = false;
    // With debug output checked and the verbose setting off, an unknown message shows nothing, and
    // an unknown request shows an empty window with OK.
    assistant.message(1500);
    screen.expect(kAssistantDialog, QString(), pressed(REPLY_OK));
    EXPECT_EQ(assistant.Request(2500), REPLY_OK);
}

TEST_F(AssistantTest, TooManyButtonsAreCutToTen)
{
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Requested too many buttons."));
    screen.expect(kAssistantDialog, QStringLiteral("Pick"), pressed(REPLY_OK));
    // Twelve buttons draw the warning, and the window is then given only the first ten.
    QList<int> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(REPLY_OK);
    EXPECT_EQ(assistant.ShowAssistant(QStringLiteral("Pick"), QString(), twelve), REPLY_OK);
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("buttons")).toList().size(), 10);
}

TEST_F(AssistantTest, TutorialsStartTheProgramWithTheirNumber)
{
    // A tutorial program of our own that records its argument and working directory.
    const QString tutorialDir = dir.file(QStringLiteral("tutorial"));
    const QString record = dir.file(QStringLiteral("tutorial-ran"));
    // A shell script that writes its first argument and its working directory to the record file.
    const QString program = dir.write(QStringLiteral("tutorial/Tutorial"),
                                      QStringLiteral("#!/bin/sh\necho \"$1 $(pwd)\" > '%1'\n").arg(record).toUtf8());
    // Owner-only permissions with execute, so the script can be run as the program.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The assistant starts the program found in this directory.
    Registry().SetTutorPath(tutorialDir);

    // The tutorial number is passed as the argument, and the program runs in the tutorial
    // directory.
    assistant.Tutorial(5003, false);
    EXPECT_GT(assistant.TutorialProcess(), 0);
    // The program runs on its own, so the record is polled for up to 1000 × 10 ms, that is 10
    // seconds.
    for (int i = 0; i < 1000 && readFile(record).isEmpty(); ++i)
        QThread::msleep(10);
    EXPECT_EQ(readFile(record).trimmed(), QStringLiteral("5003 %1").arg(tutorialDir).toUtf8());

    // Offered help asks first, and counts as offered whatever the answer.
    screen.expect(kAssistantDialog, QStringLiteral("Would you like an operational brush-up?"), pressed(REPLY_NO));
    assistant.OfferHelp(3);
    EXPECT_NE(Workshop().CurrentStudent->OfferedHelp(3), 0);
    // No prompt is expected here; a second window would fail the scripted screen.
    assistant.OfferHelp(3); // not again
}

TEST_F(AssistantTest, AMissingTutorialProgramDisablesOfferedHelp)
{
    // The assistant looks for the program under the program directory. The student declines that
    // path and cancels the locate window, after which the assistant reports itself unavailable.
    screen.expectMessage(QStringLiteral("File not found: ") + Globals().programDir + QStringLiteral("/Tutorial/Tutorial.") +
                             Globals().lineBreak + QStringLiteral("Do you want to use this path anyway?"),
                         MsgBox::No);
    screen.expect(kLocateDialog, DialogsLocatePrompt(QString(), QStringLiteral("the Corvantis Workshop tutorial")),
                  Reply{MsgBox::Cancel, {}});
    screen.expectMessage(QStringLiteral("Multi-media assistant not found."));
    assistant.Tutorial(5001, false);
    EXPECT_TRUE(assistant.Unavailable());
    // Once the assistant is unavailable, offering help shows nothing; any window here would fail
    // the scripted screen.
    assistant.OfferHelp(0); // nothing more is asked
}

} // namespace
