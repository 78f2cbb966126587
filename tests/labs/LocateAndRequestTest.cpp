/*
 * Tests the dialog helpers. The locate prompt names a drive only when the location lies on an
 * optical mount taken from a test mount table. The locate filter is chosen by the file's
 * extension. Button codes map to button sets, captions and default buttons. DialogsRequest maps
 * the screen's reply to its result, including when a second request is asked from inside the
 * first. ScriptedScreen checks each expected prompt in order; NestingScreen answers by
 * re-entering.
 */
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The prompt depends on the mount table and the current course name, so both are swapped in for
// each test and put back afterwards.
class LocatePromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines follow the mounts format (device, mount point, type, options), with \040 standing
        // for a blank; two optical drives, a disk mounted inside the first, a hard disk and a
        // network share.
        const QString table = dir.write(QStringLiteral("mounts"),
                                        "/dev/sda1 / ext4 rw 0 0\n"
                                        "/dev/sr0 /media/cdrom iso9660 ro,nosuid 0 0\n"
                                        "/dev/sr1 /media/lab\\040disc udf ro 0 0\n"
                                        "/dev/sdb1 /media/cdrom/inner vfat rw 0 0\n"
                                        "//server/share /mnt/share cifs rw 0 0\n");
        UtilsSetMountTable(table);
        savedName = Globals().currentCourseName;
    }
    void TearDown() override
    {
        UtilsSetMountTable({});
        Globals().currentCourseName = savedName;
    }

    TempDir dir;
    QString savedName;
};

TEST_F(LocatePromptTest, ALocationOnACdRomAsksForTheCourseCdInThatDrive)
{
    const QString plain = QStringLiteral("Please provide the location of the lab files.");
    const QString sheetsCd =
        QStringLiteral("Please place the Corvantis Spreadsheets CD in drive /media/cdrom or provide the location of the lab files.");
    struct Case {
        QString location;
        QString courseName;
        QString prompt;
    };
    // Only a location whose innermost mount is an optical drive names it: /media/cdrom/inner is on
    // the vfat disk, /media/cdrom2 merely shares a prefix, and a relative or empty path names
    // nothing; "../cdrom" resolves back into the drive.
    const QList<Case> cases = {
        {QStringLiteral("/media/cdrom/Labs/Task007"), QStringLiteral("Spreadsheets"), sheetsCd},
        {QStringLiteral("/media/cdrom"), QStringLiteral("Spreadsheets"), sheetsCd},
        {QStringLiteral("/media/cdrom/../cdrom/Labs"), QStringLiteral("Spreadsheets"), sheetsCd},
        {QStringLiteral("/media/cdrom/Labs"), QString(),
         QStringLiteral("Please place the Corvantis Workshop CD in drive /media/cdrom or provide the location of the lab files.")},
        {QStringLiteral("/media/lab disc/x"), QStringLiteral("Spreadsheets"),
         QStringLiteral("Please place the Corvantis Spreadsheets CD in drive /media/lab disc or provide the location of the lab files.")},
        // A disk mounted inside the CD's directory, a look-alike name, a hard disk, a
        // share, and locations that name no drive at all.
        {QStringLiteral("/media/cdrom/inner/Labs"), QStringLiteral("Spreadsheets"), plain},
        {QStringLiteral("/media/cdrom2/Labs"), QStringLiteral("Spreadsheets"), plain},
        {QStringLiteral("/home/ab/Labs"), QStringLiteral("Spreadsheets"), plain},
        {QStringLiteral("/mnt/share/Labs"), QStringLiteral("Spreadsheets"), plain},
        {QStringLiteral("media/cdrom/Labs"), QStringLiteral("Spreadsheets"), plain},
        {QString(), QStringLiteral("Spreadsheets"), plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // The course name goes into the CD's name; an empty one gives a different name in the
        // prompt.
        Globals().currentCourseName = c.courseName;
        EXPECT_EQ(DialogsLocatePrompt(c.location, QStringLiteral("the lab files")), c.prompt);
    }

    // The dialog is shown with the prompt, and its answer is the new location.
    ScriptedScreen screen;
    Globals().currentCourseName = QStringLiteral("Spreadsheets");
    QString location = QStringLiteral("/media/cdrom/Labs");
    // The reply's "location" input becomes the new value of the location passed by reference.
    screen.expect(kLocateDialog, sheetsCd, Reply{MsgBox::Ok, {{QStringLiteral("location"), QStringLiteral("/srv/labs")}}});
    EXPECT_TRUE(DialogsLocate(location, QStringLiteral("About.hlp"), QStringLiteral("the lab files"), 1098));
    EXPECT_EQ(location, QStringLiteral("/srv/labs"));
    EXPECT_EQ(screen.shown().last().title, QStringLiteral("Locate File"));
}

// The first filter is always All Files; the second follows the extension without regard to case,
// ignores the directory, uses "(*.)" for no extension, an app filter for an empty name, and a
// Special entry named after an unlisted extension.
TEST(LocateFilter, TheFileLookedForChoosesTheSecondFilter)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("BUDGET.XLS"), QStringLiteral("All Files (*.*)|*.*|Spreadsheet (*.xls)|*.xls")},
        {QStringLiteral("README"), QStringLiteral("All Files (*.*)|*.*|Special (*.)|*.")},
        {QString(), QStringLiteral("All Files (*.*)|*.*|App (*.exe)|*.exe")},
        {QStringLiteral("sheet.exe"), QStringLiteral("All Files (*.*)|*.*|App (*.exe)|*.exe")},
        {QStringLiteral("Course.mdb"), QStringLiteral("All Files (*.*)|*.*|Database (*.mdb)|*.mdb")},
        {QStringLiteral("setup.Ini"), QStringLiteral("All Files (*.*)|*.*|Ini File (*.ini)|*.ini")},
        {QStringLiteral("letter.doc"), QStringLiteral("All Files (*.*)|*.*|Document (*.doc)|*.doc")},
        {QStringLiteral("logo.bmp"), QStringLiteral("All Files (*.*)|*.*|Bitmap (*.bmp)|*.bmp")},
        {QStringLiteral("/opt/waves/hello.wav"), QStringLiteral("All Files (*.*)|*.*|Wave File (*.wav)|*.wav")},
        {QStringLiteral("notes.txt"), QStringLiteral("All Files (*.*)|*.*|Special (*.txt)|*.txt")},
    };
    for (const auto& [file, filter] : cases)
        EXPECT_EQ(DialogsLocateFilter(file), filter) << file.toStdString();
}

// The low part of the code picks the button set; adding 256 or 512 makes the second or third
// button the default, falling back to the first when the set is shorter, e.g. 4 + 512 gives Yes/No
// with default 0 and 9 + 256 gives Delete/Leave with default 1.
TEST(Request, ButtonSetsDefaultsAndCaptions)
{
    struct Case {
        int buttons;
        QStringList captions;
        int defaultButton;
    };
    const QList<Case> cases = {
        {0, {QStringLiteral("OK")}, 0},
        {1, {QStringLiteral("OK"), QStringLiteral("Cancel")}, 0},
        {2 + 512, {QStringLiteral("&Abort"), QStringLiteral("&Retry"), QStringLiteral("&Ignore")}, 2},
        {3 + 512, {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}, 2},
        {4 + 256, {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1},
        {4 + 512, {QStringLiteral("&Yes"), QStringLiteral("&No")}, 0}, // no third button
        {5, {QStringLiteral("&Retry"), QStringLiteral("Cancel")}, 0},
        {8, {QStringLiteral("&Recycle Bin"), QStringLiteral("&Delete"), QStringLiteral("&Leave")}, 0},
        {9 + 256, {QStringLiteral("&Delete"), QStringLiteral("&Leave")}, 1},
        {6, {QStringLiteral("OK")}, 0},
        {0 + 256, {QStringLiteral("OK")}, 0},
    };
    for (const Case& c : cases) {
        QStringList captions;
        for (int type : DialogsRequestButtons(c.buttons))
            captions.append(DialogsRequestCaption(type));
        EXPECT_EQ(captions, c.captions) << c.buttons;
        EXPECT_EQ(DialogsRequestDefault(c.buttons), c.defaultButton) << c.buttons;
    }
}

// Answers a request by asking a second one from inside it, as a timer of the program
// may while the first waits for its answer.
class NestingScreen final : public Screen {
public:
    // Installs itself as the screen for its lifetime and removes itself on destruction.
    NestingScreen() { UtilsSetScreen(this); }
    ~NestingScreen() override { UtilsSetScreen(nullptr); }
    // Records every prompt; while the first request is being answered it asks a second, which the
    // test expects shown as a message box, then answers 10 to requests and No to anything else.
    Reply show(const Prompt& prompt) override
    {
        shown.append(prompt);
        // The size check keeps the nested call from nesting again.
        if (prompt.kind == kRequestDialog && shown.size() == 1)
            inner = DialogsRequest(QStringLiteral("Second"), 9, false, QStringLiteral("Roster"));
        return Reply{prompt.kind == kRequestDialog ? 10 : MsgBox::No, {}};
    }
    QList<Prompt> shown;
    int inner = 0;
};

TEST(Request, ShowsTheWindowAndReturnsTheButtonTypeOrTwo)
{
    {
        ScriptedScreen screen;
        screen.expect(kRequestDialog, QStringLiteral("Delete the student?"), Reply{10, {}});
        EXPECT_EQ(DialogsRequest(QStringLiteral("Delete the student?"), 9, true, QStringLiteral("Roster")), 10);
        const Prompt& shown = screen.shown().last();
        EXPECT_EQ(shown.title, QStringLiteral("Roster"));
        EXPECT_EQ(shown.inputs.value(QStringLiteral("buttons")).toInt(), 9);
        EXPECT_TRUE(shown.inputs.value(QStringLiteral("flag")).toBool());
        EXPECT_EQ(Globals().dialogResult, 10);

        // Closed without a button (or with one the window does not have).
        screen.expect(kRequestDialog, QStringLiteral("Again?"), Reply{MsgBox::Yes, {}});
        // Yes is not one of code 9's buttons, so the result is Cancel; with no title given the
        // application title is used.
        EXPECT_EQ(DialogsRequest(QStringLiteral("Again?"), 9), MsgBox::Cancel);
        EXPECT_EQ(screen.shown().last().title, Globals().appTitle);

        // In debug mode text holding CR characters first raises a debug message, then the text is
        // shown.
        Globals().debugMode = true;
        screen.expectMessage(QStringLiteral("Message text contains CR chars."), MsgBox::Ok, QStringLiteral("Debug Message"))
            .expect(kRequestDialog, QStringLiteral("One\r\nTwo"), Reply{MsgBox::Ok, {}});
        DialogsMessage(QStringLiteral("One\r\nTwo"));
        Globals().debugMode = false;
    }

    NestingScreen nesting;
    // The screen answers 10, which Yes and No do not have.
    EXPECT_EQ(DialogsRequest(QStringLiteral("First"), 4), MsgBox::Cancel);
    ASSERT_EQ(nesting.shown.size(), 2);
    EXPECT_EQ(nesting.shown[1].kind, kMessageBox);
    EXPECT_EQ(nesting.shown[1].text, QStringLiteral("Second"));
    EXPECT_EQ(nesting.shown[1].title, QStringLiteral("Roster"));
    EXPECT_EQ(nesting.shown[1].buttons, 9);
    EXPECT_EQ(nesting.inner, MsgBox::No);
    // The window is free again afterwards.
    DialogsRequest(QStringLiteral("Third"), 0);
    EXPECT_EQ(nesting.shown.last().kind, kRequestDialog);
}

} // namespace
