/*
 * Drives the shell's general dialogs (request boxes, the assistant, the text prompt, the progress
 * window, the locate and reset-options dialogs and the file choosers) with keys and clicks, and
 * checks what each one hands back to its caller. Most tests first register a WhenShown handler
 * that acts on the dialog once it appears, then call the function that shows it and compare the
 * return value and any out-parameters. The fixture's fake clock, recorded sound and
 * message-collecting screen let a test measure how long a window stays up and which waves play,
 * with no real waiting or audio. SetUp leaves only stop.wav and greet2.wav in the wave directory,
 * so any other voice counts as missing.
 */
#include "DialogDriver.h"

#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Registry.h"
#include "shell/dialogs/DBAsk.h"
#include "shell/dialogs/DBAssistant.h"
#include "shell/dialogs/DBLocate.h"
#include "shell/dialogs/DBProgress.h"
#include "shell/dialogs/DBRequest.h"
#include "shell/dialogs/DBResetOptions.h"
#include "shell/dialogs/FileDialogs.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "tutor/Assistant.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Collects the button texts in list order, ampersands included, so a whole button row can be
// compared in one expectation.
QStringList captionsOf(const QList<QPushButton*>& buttons)
{
    QStringList captions;
    for (const QPushButton* button : buttons)
        captions.append(button->text());
    return captions;
}

class GeneralDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals().debugMode = true;
        // Starts each test from a zero error count, so errors counted in an earlier test do not
        // carry over.
        UtilsResetErrorCount();
        // Only the two files written below exist in this directory; the tests rely on voices such
        // as newusr3 or missing being absent from it.
        Registry().SetWavePath(waves.path());
        // A few bytes are enough, because the tests only look for the file's path in sound.calls
        // and for the missing-file message.
        waves.write(QStringLiteral("stop.wav"), "RIFF");
        waves.write(QStringLiteral("greet2.wav"), "RIFF");
    }
    void TearDown() override
    {
        Globals().debugMode = false;
        // The progress test sets showingModal and does not clear it. Resetting it here stops later
        // tests from finding every progress window suppressed.
        Globals().showingModal = false;
    }
    // Gives the full path inside the temp directory, the same form used in the play: entries and
    // in the missing-wave message.
    QString wave(const QString& name) const { return waves.file(name); }

    TempDir waves;
    FakeClock clock;
    RecordedSound sound;
    // The screen is built on the recorded sound, so voices started by dialogs show up in
    // sound.calls and plain message boxes show up in screen.messages.
    WindowScreen screen{&sound};
};

TEST_F(GeneralDialogs, RequestShowsTheButtonsOfItsSetWithTheirDefault)
{
    struct Case {
        int buttons;
        QStringList captions;
        int defaultPosition;
    };
    // Each buttons value is a set number plus an optional 256 or 512. As the cases show, these
    // move the default to the second or third button, and 1 + 512 keeps it on the first because
    // set 1 has only two buttons.
    const QList<Case> cases = {
        {0, {"OK"}, 0},
        {1, {"OK", "Cancel"}, 0},
        {1 + 512, {"OK", "Cancel"}, 0}, // no third button to move to
        {2 + 256, {"&Abort", "&Retry", "&Ignore"}, 1},
        {3 + 512, {"&Yes", "&No", "Cancel"}, 2},
        {4 + 256, {"&Yes", "&No"}, 1},
        {5, {"&Retry", "Cancel"}, 0},
        {6, {"OK"}, 0},
        {8, {"&Recycle Bin", "&Delete", "&Leave"}, 0},
        {9, {"&Delete", "&Leave"}, 0},
    };
    for (const Case& c : cases) {
        DBRequest window(QStringLiteral("Title"), QStringLiteral("Text"), c.buttons);
        EXPECT_EQ(captionsOf(window.Button()), c.captions) << c.buttons;
        // Every position is checked, so a row with a second default button, or with none, fails as
        // well as one with the wrong default.
        for (int i = 0; i < window.Button().size(); ++i)
            EXPECT_EQ(window.Button()[i]->isDefault(), i == c.defaultPosition) << c.buttons << " button " << i;
    }
}

TEST_F(GeneralDialogs, RequestAnswersEnterWithItsDefaultAndEscapeWithCancel)
{
    struct Case {
        int buttons;
        Qt::Key key;
        int result;
    };
    // Return takes the default, so 3 + 512 answers Cancel (its third button) and 4 + 256 answers
    // No. For set 9, Return gives 9, the code of its default Delete button. Escape answers
    // MsgBox::Cancel even for sets 0 and 9, which show no Cancel button.
    const QList<Case> cases = {
        {3 + 512, Qt::Key_Return, MsgBox::Cancel},
        {4 + 256, Qt::Key_Return, MsgBox::No},
        {9, Qt::Key_Return, 9},
        {9, Qt::Key_Escape, MsgBox::Cancel},
        {0, Qt::Key_Escape, MsgBox::Cancel},
    };
    for (const Case& c : cases) {
        // The handler is registered before each request because the window exists only for the
        // duration of that call.
        WhenShown<DBRequest>([&](DBRequest* window) { QTest::keyClick(window, c.key); });
        EXPECT_EQ(DialogsRequest(QStringLiteral("Delete the student's directory?"), c.buttons), c.result) << c.buttons;
    }

    // A button leaves its type; a request asked while one is up is a plain message box.
    WhenShown<DBRequest>([&](DBRequest* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Roster"));
        // While the first request is up, a second one opens no new DBRequest. It goes to
        // screen.messages as a plain message and answers Yes.
        EXPECT_EQ(DialogsRequest(QStringLiteral("Second"), 4), MsgBox::Yes);
        QTest::mouseClick(window->Button().at(2), Qt::LeftButton);
    });
    // Set 8 with the title Roster. The handler clicks its third button, Leave, which answers 10.
    EXPECT_EQ(DialogsRequest(QStringLiteral("First"), 8, false, QStringLiteral("Roster")), 10);
    EXPECT_EQ(screen.messages, QStringList{QStringLiteral("Second")});
}

TEST_F(GeneralDialogs, AssistantOffersItsButtonsByCodeAndAnUnknownCodeAsOK)
{
    Assistant assistant;
    WhenShown<DBAssistant>([&](DBAssistant* window) {
        // Captions follow the reply codes one by one. The unknown code 777 still gets a button,
        // captioned OK, and is reported once as an unknown response.
        EXPECT_EQ(captionsOf(window->Response()),
                  QStringList({"Yes", "No", "OK", "Skip Pretest", "Cancel", "OK"}));
        EXPECT_TRUE(window->Response().at(0)->isDefault());
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Pick one\n\nplease"));
        QTest::mouseClick(window->Response().at(3), Qt::LeftButton);
    });
    // The \r\n pairs in the text come out as \n in the Message label, as the check inside the
    // handler shows.
    EXPECT_EQ(assistant.ShowAssistant(QStringLiteral("Pick one\r\n\r\nplease"), QStringLiteral("greet2"),
                                      {REPLY_YES, REPLY_NO, REPLY_OK, REPLY_SKIP_PRETEST, REPLY_CANCEL, 777}),
              REPLY_SKIP_PRETEST);
    EXPECT_EQ(screen.messages, QStringList{QStringLiteral("Unknown response: 777")});
    // The voice speaks in the background; closing stops it with stop.wav.
    EXPECT_EQ(sound.calls, QStringList({QStringLiteral("play:") + wave(QStringLiteral("greet2.wav")),
                                        QStringLiteral("play:") + wave(QStringLiteral("stop.wav"))}));

    // The unknown code's button still answers with its code; Enter takes the first.
    WhenShown<DBAssistant>([&](DBAssistant* window) { QTest::mouseClick(window->Response().at(1), Qt::LeftButton); });
    // With no text and no voice, the second button still returns its own code, 777, rather than a
    // known reply.
    EXPECT_EQ(assistant.ShowAssistant(QString(), QString(), {REPLY_OK, 777}), 777);
    WhenShown<DBAssistant>([&](DBAssistant* window) { QTest::keyClick(window, Qt::Key_Return); });
    // Request takes a message number instead of text. Return picks the first button, which answers
    // REPLY_YES here.
    EXPECT_EQ(assistant.Request(2023), REPLY_YES);
}

TEST_F(GeneralDialogs, AssistantClosedWithoutAButtonGivesCancel)
{
    Assistant assistant;
    // Closing the native window, as the title bar would, answers Cancel just as Escape does on the
    // next request.
    WhenShown<DBAssistant>([&](DBAssistant* window) { window->windowHandle()->close(); });
    EXPECT_EQ(assistant.Request(2023), REPLY_CANCEL);
    WhenShown<DBAssistant>([&](DBAssistant* window) { QTest::keyClick(window, Qt::Key_Escape); });
    EXPECT_EQ(assistant.Request(2023), REPLY_CANCEL);
    // "newusr3" is not in the wave directory: no voice, said once per request.
    EXPECT_EQ(screen.messages.count(QStringLiteral("Unable to locate wave file: ") + wave(QStringLiteral("newusr3.wav"))), 2);
    // stop.wav plays on each close even though no voice was started.
    EXPECT_EQ(sound.calls.count(QStringLiteral("play:") + wave(QStringLiteral("stop.wav"))), 2);
}

TEST_F(GeneralDialogs, AMessageStaysForItsReadingTimeOrItsVoice)
{
    const QString text = QStringLiteral("Pretest complete.  Beginning the task A.");
    // The length and the reading time are pinned first, so a failure in the table below points at
    // the display-time rule and not at ReadingTime.
    ASSERT_EQ(text.size(), 40);
    ASSERT_EQ(DBAssistant::ReadingTime(text), 2750);
    struct Case {
        const char* voice;
        int speaks;       // how long the recording plays
        qint64 shownFor;  // how long the message stays up
    };
    // Worked numbers: half of 2750 is 1375. A 1500 ms recording is above that, so the window stays
    // for the voice's 1500 ms. Recordings of 1000 and 50 ms are below it, so the full 2750 ms
    // applies. A 5000 ms recording outlasts the reading time and sets the time itself.
    const QList<Case> cases = {
        {"", 0, 2750},          // no voice: the reading time
        {"missing", 0, 2750},   // a voice without a recording: the reading time
        {"greet2", 5000, 5000}, // a recording longer than the reading time
        {"greet2", 1000, 2750}, // shorter than half the reading time: the student still reads
        {"greet2", 1500, 1500}, // more than half of it: the voice is enough
        {"greet2", 50, 2750},   // a recording that hardly sounded
    };
    for (const Case& c : cases) {
        bool visibleWhileSpeaking = false;
        // Runs while the recording plays. It records whether the assistant window is visible at
        // that moment and moves the fake clock on by the recording's length.
        sound.whilePlaying = [&] {
            visibleWhileSpeaking = ShownWindow<DBAssistant>() != nullptr;
            clock.advance(c.speaks);
        };
        // An empty buttons list means the message has no buttons, closes by itself and answers
        // REPLY_CANCEL.
        Prompt prompt{kAssistantDialog, QStringLiteral("Corvantis Tutor"), text, 0,
                      {{QStringLiteral("voice"), QString::fromLatin1(c.voice)}, {QStringLiteral("buttons"), QVariantList()}}};
        const qint64 start = clock.tickCount();
        EXPECT_EQ(screen.show(prompt).button, REPLY_CANCEL);
        EXPECT_EQ(clock.tickCount() - start, c.shownFor) << c.voice << " " << c.speaks;
        EXPECT_EQ(ShownWindow<DBAssistant>(), nullptr) << "the message closes by itself";
        // Only cases with a recording check visibility, because cases with speaks 0 give the
        // callback nothing to observe.
        if (c.speaks) {
            EXPECT_TRUE(visibleWhileSpeaking);
        }
    }
}

TEST_F(GeneralDialogs, AskMasksPasswordsAndLimitsTheLength)
{
    QString text;
    // A password prompt masks the field and puts the focus there, so typing goes straight into it.
    WhenShown<DBAsk>([](DBAsk* window) {
        auto* value = window->findChild<QLineEdit*>(QStringLiteral("AskValue"));
        EXPECT_EQ(value->echoMode(), QLineEdit::Password);
        EXPECT_EQ(window->focusWidget(), value);
        QTest::keyClicks(value, QStringLiteral("secret12"));
        QTest::keyClick(value, Qt::Key_Return);
    });
    EXPECT_TRUE(DialogsAsk(QStringLiteral("Corvantis Workshop"), QStringLiteral("Enter the password."), 0, true, text));
    EXPECT_EQ(text, QStringLiteral("secret12")) << "the caller scrambles";

    // A non-empty text is offered as the proposal and selected, as the handler checks.
    text = QStringLiteral("Old name");
    WhenShown<DBAsk>([](DBAsk* window) {
        auto* value = window->findChild<QLineEdit*>(QStringLiteral("AskValue"));
        EXPECT_EQ(value->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(value->selectedText(), QStringLiteral("Old name")) << "typing replaces the proposal";
        QTest::keyClicks(value, QStringLiteral("Budget review syllabus"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    });
    // A length limit of 10 cuts the 22 typed characters "Budget review syllabus" down to "Budget
    // rev".
    EXPECT_TRUE(DialogsAsk(QStringLiteral("Syllabus Name"), QStringLiteral("What would you like to name it?"), 10, false, text));
    EXPECT_EQ(text, QStringLiteral("Budget rev"));

    WhenShown<DBAsk>([](DBAsk* window) {
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("AskValue")), QStringLiteral("x"));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Escape answers false and leaves text as it was, even though "x" was typed into the field.
    EXPECT_FALSE(DialogsAsk(QStringLiteral("Syllabus Name"), QStringLiteral("Name?"), 10, false, text));
    EXPECT_EQ(text, QStringLiteral("Budget rev"));
}

TEST_F(GeneralDialogs, ProgressBarNeverMovesBackAndClosesAfterItsPause)
{
    // An empty caption leaves the window with the default title Progress.
    DialogsProgressShow(QString());
    DBProgress* window = DBProgress::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Progress"));
    DialogsProgressStep(QStringLiteral("Loading goals"), 60);
    // A lower percent does not move the bar back from 60, but the task text still changes.
    DialogsProgressStep(QStringLiteral("Loading skills"), 40);
    EXPECT_EQ(window->Percent(), 60);
    EXPECT_EQ(window->TaskText(), QStringLiteral("Loading skills"));
    // 150 is clamped to 100.
    DialogsProgressStep(QStringLiteral("Loading tasks"), 150);
    EXPECT_EQ(window->Percent(), 100);
    // Calling Step on the window directly follows the same rule, so 10 leaves the bar at 100.
    window->Step(QStringLiteral("asked directly"), 10);
    EXPECT_EQ(window->Percent(), 100);

    const qint64 start = clock.tickCount();
    // Closing shows the final text for the pause measured on the fake clock, here 500 ms, and then
    // destroys the window.
    DialogsProgressClose(QStringLiteral("Course loaded."), 500);
    EXPECT_EQ(clock.tickCount() - start, 500);
    EXPECT_EQ(DBProgress::Current(), nullptr);

    // Behind a modal dialog the progress window never comes up, and its steps do nothing.
    Globals().showingModal = true;
    // With showingModal set, Show, Step and Close are all no-ops, and Current stays null.
    DialogsProgressShow(QStringLiteral("Creating student"));
    DialogsProgressStep(QStringLiteral("Copying"), 50);
    DialogsProgressClose(QStringLiteral("Done"), 0);
    EXPECT_EQ(DBProgress::Current(), nullptr);
}

TEST_F(GeneralDialogs, LocateBrowsesForTheFileAndKeepsItsDirectory)
{
    QList<Prompt> browsed;
    QString chosen = QStringLiteral("/srv/books/Budget.xls");
    // Browse goes through the screen's file dialog, which this handler answers. An empty chosen
    // stands for Cancel; otherwise it returns Ok with both a file name and a directory.
    screen.windows.registerDialog(kFileDialog, [&](const Prompt& prompt) {
        browsed.append(prompt);
        if (chosen.isEmpty())
            return Reply{MsgBox::Cancel, {}};
        return Reply{MsgBox::Ok, {{QStringLiteral("fileName"), chosen}, {QStringLiteral("directory"), QStringLiteral("/srv/books")}}};
    });
    QString location = QStringLiteral("/home/ab/labs");
    WhenShown<DBLocate>([&](DBLocate* window) {
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Prompt"))->text(),
                  QStringLiteral("Please provide the location of the budget workbook."));
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("Location"));
        // The current location is offered as the proposal and selected.
        EXPECT_EQ(field->selectedText(), QStringLiteral("/home/ab/labs"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Browse")), Qt::LeftButton);
        // The field takes the chosen directory, not the file's full path.
        EXPECT_EQ(field->text(), QStringLiteral("/srv/books"));
        chosen.clear(); // cancelled: the field stays
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Browse")), Qt::LeftButton);
        EXPECT_EQ(field->text(), QStringLiteral("/srv/books"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_TRUE(DialogsLocate(location, QStringLiteral("BUDGET.XLS"), QStringLiteral("the budget workbook")));
    EXPECT_EQ(location, QStringLiteral("/srv/books"));
    ASSERT_EQ(browsed.size(), 2);
    EXPECT_EQ(browsed[0].title, QStringLiteral("Browse"));
    // The filter is given in pipe-separated pairs. Index 2 selects the second pair, the
    // spreadsheet entry, counted from 1.
    EXPECT_EQ(browsed[0].inputs.value(QStringLiteral("filter")).toString(),
              QStringLiteral("All Files (*.*)|*.*|Spreadsheet (*.xls)|*.xls"));
    EXPECT_EQ(browsed[0].inputs.value(QStringLiteral("filterIndex")).toInt(), 2);
    EXPECT_EQ(browsed[0].inputs.value(QStringLiteral("fileName")).toString(), QStringLiteral("BUDGET.XLS"));
    EXPECT_EQ(browsed[0].inputs.value(QStringLiteral("directory")).toString(), QStringLiteral("/home/ab/labs"));

    // Escape answers false and leaves location at the directory chosen before.
    WhenShown<DBLocate>([](DBLocate* window) { QTest::keyClick(window, Qt::Key_Escape); });
    EXPECT_FALSE(DialogsLocate(location, QStringLiteral("BUDGET.XLS"), QStringLiteral("the budget workbook")));
    EXPECT_EQ(location, QStringLiteral("/srv/books"));
}

TEST_F(GeneralDialogs, ResetOptionsChangeTheFlagsOnlyOnOK)
{
    bool done = true, answers = false, files = true;
    // The check boxes start from the caller's flags.
    WhenShown<DBResetOptions>([](DBResetOptions* window) {
        EXPECT_TRUE(window->ResetDone->isChecked());
        EXPECT_FALSE(window->ResetAnswers->isChecked());
        EXPECT_TRUE(window->ResetFiles->isChecked());
        QTest::mouseClick(window->ResetAnswers, Qt::LeftButton);
        QTest::mouseClick(window->ResetFiles, Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Escape throws away both toggles, and all three flags keep their values.
    EXPECT_FALSE(DialogsResetOptions(done, answers, files));
    EXPECT_EQ(QList<bool>({done, answers, files}), QList<bool>({true, false, true}));

    WhenShown<DBResetOptions>([](DBResetOptions* window) {
        QTest::mouseClick(window->ResetAnswers, Qt::LeftButton);
        QTest::mouseClick(window->ResetFiles, Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_Return);
    });
    // Return applies the toggles: answers turns from false to true, files from true to false, and
    // done stays true.
    EXPECT_TRUE(DialogsResetOptions(done, answers, files));
    EXPECT_EQ(QList<bool>({done, answers, files}), QList<bool>({true, true, false}));
}

TEST_F(GeneralDialogs, FileDialogGivesTheChosenFileAndCancelGivesNothing)
{
    TempDir dir;
    // write returns the full path of the new file, which is what the chooser is expected to hand
    // back.
    const QString syllabus = dir.write(QStringLiteral("Week 1.SYL"), "x");
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Syllabus"));
        // Filter index 2 selects the converted second filter, whose pattern is widened to both
        // cases of the extension.
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Corvantis Syllabus (*.syl *.SYL)"));
        dialog->selectFile(syllabus);
        static_cast<QDialog*>(dialog)->accept();
    });
    QString fileName = QStringLiteral(".syl");
    QString directory = dir.path();
    const QString filter = QStringLiteral("All Files (*.*)|*.*|Corvantis Syllabus (*.syl)|*.syl");
    EXPECT_TRUE(DialogsOpenFile(QStringLiteral("Import Syllabus"), filter, 2, fileName, directory));
    EXPECT_EQ(fileName, syllabus);
    // The directory does not change, because the chosen file is in the directory the dialog
    // started in.
    EXPECT_EQ(directory, dir.path());

    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    fileName = QStringLiteral("Mine.syl");
    // A rejected save dialog answers false and leaves the proposed file name untouched.
    EXPECT_FALSE(DialogsSaveFile(QStringLiteral("Export Syllabus"), filter, 2, fileName, directory));
    EXPECT_EQ(fileName, QStringLiteral("Mine.syl"));
    // Cancelling is silent: no message reaches the screen.
    EXPECT_TRUE(screen.messages.isEmpty());

    // Worked conversions: "*.*" becomes "*", "*.syl" becomes "*.syl *.SYL", and "*." is kept as it
    // stands.
    EXPECT_EQ(ShellNameFilters(filter), QStringList({"All Files (*)", "Corvantis Syllabus (*.syl *.SYL)"}));
    EXPECT_EQ(ShellNameFilters(QStringLiteral("All Files (*.*)|*.*|Special (*.)|*.")), QStringList({"All Files (*)", "Special (*.)"}));
}

} // namespace
