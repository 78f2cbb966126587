/*
 * Drives the student and course dialogs with real key and mouse events, checking focus, text,
 * results and the messages they raise. Each test builds a dialog, makes it the active window
 * through `present`, then types into whatever widget has focus, because widgets are found by
 * object name and keys go to `focusWidget()`. Message boxes and sub-dialogs are answered from a
 * script queued on `screen` before the key that raises them, and `screen.verify()` then confirms
 * that each scripted prompt appeared. Paths come from the startup fixture, whose `SetUp` must run
 * before any dialog is made.
 */
#include "students/StartupFixture.h"

#include "core/Dialogs.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Scrambler.h"
#include "shell/students/DBEditStudent.h"
#include "shell/students/DBLoginStudent.h"
#include "shell/students/DBNewPassword.h"
#include "shell/students/DBNewStudent.h"
#include "shell/students/DBOpenCourse.h"
#include "shell/students/DBRoster.h"
#include "shell/students/DBStartupLoginStudent.h"
#include "support/CourseBuilder.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class StudentDialogsTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Runs after the base `SetUp`, so that it works on the fixture's prepared directories and
        // registry.
        startedOn();
    }
    // Shows `dialog` as the active window, so that keys reach its focus widget.
    static void present(QWidget& dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Fails the test if the window manager never activates the dialog, because key clicks sent
        // before that would not reach the focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Defaults to `QLineEdit`, the widget most of these lookups want, so only labels, lists and
    // buttons need a type argument.
    template <typename T = QLineEdit>
    static T* child(QWidget& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QLatin1String(name));
        // A missing child is reported as a failure but still returns null, so a caller that
        // dereferences it stops the test at that point.
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QString focusName(QWidget& dialog)
    {
        return dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
    }
    static void key(QWidget& dialog, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the focused widget when there is one, as a keyboard would; only a dialog
        // without focus gets them itself.
        QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, k, modifiers);
    }
};

TEST_F(StudentDialogsTest, TheLoginDialogPutsTheCaretWhereTheStudentTypesNext)
{
    // An empty ID puts the caret in the ID field; a known ID skips it and goes straight to the
    // password.
    for (const auto& [id, focused] : {std::pair{QString(), "StudentID"}, std::pair{QStringLiteral("ab"), "Password"}}) {
        DBLoginStudent dialog(id);
        present(dialog);
        EXPECT_EQ(focusName(dialog), QLatin1String(focused)) << id.toStdString();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login Student"));
    }
    DBStartupLoginStudent startup(QStringLiteral("Guest"));
    present(startup);
    EXPECT_EQ(startup.windowTitle(), QStringLiteral("Corvantis Workshop Login"));
    // The start-up login drops the close button from its window flags, so it offers no way to
    // close without answering.
    EXPECT_FALSE(startup.windowFlags() & Qt::WindowCloseButtonHint) << "no control box at start-up";
    EXPECT_EQ(focusName(startup), QStringLiteral("Password"));
}

TEST_F(StudentDialogsTest, EnterLogsInWithTheScrambledPasswordAndEscapeCancels)
{
    DBLoginStudent dialog{QString()};
    present(dialog);
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("abcdefghijk"));
    key(dialog, Qt::Key_Tab);
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("ab-12"));
    // Presetting 2 shows that accepting writes 1 into the global result, while the Escape case
    // below leaves the 2 untouched.
    Globals().dialogResult = 2;
    key(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Globals().dialogResult, 1);
    // Eleven letters were typed and only the first eight are kept, so the ID becomes "abcdefgh".
    EXPECT_EQ(dialog.studentId(), QStringLiteral("abcdefgh")) << "IDs hold at most 8 characters";
    EXPECT_EQ(dialog.scrambledPassword(), QByteArray()) << "a character other than a letter or digit gives nothing";

    DBLoginStudent other(QStringLiteral("ab"));
    present(other);
    QTest::keyClicks(other.focusWidget(), QStringLiteral("Pass1"));
    QByteArray expected;
    // The expected bytes come from the same scrambler with the same flag, so the test checks that
    // the dialog passes the typed text through unchanged.
    UtilsEncryptText(QStringLiteral("Pass1"), expected, false);
    EXPECT_EQ(other.scrambledPassword(), expected);
    Globals().dialogResult = 2;
    key(other, Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_EQ(Globals().dialogResult, 2);
}

TEST_F(StudentDialogsTest, TheNewStudentDialogProposesFromTheFullNameAndExplainsTheField)
{
    DBNewStudent dialog(QString(), true);
    present(dialog);
    EXPECT_EQ(focusName(dialog), QStringLiteral("FullName"));
    auto* help = child<QLabel>(dialog, "HelpText");
    // Tab from the full name triggers the proposals: "Ann Lee" gives first name "Ann", ID "Ann"
    // and a directory under the students folder named after that ID and the course key.
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Ann Lee"));
    key(dialog, Qt::Key_Tab);
    EXPECT_EQ(focusName(dialog), QStringLiteral("FirstName"));
    EXPECT_EQ(help->text(), QStringLiteral("Familiar name that you would like me to use when talking to you."));
    EXPECT_EQ(child(dialog, "FirstName")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(child(dialog, "StudentID")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(child(dialog, "Directory")->text(), students() + QStringLiteral("/Ann/SHEETS"));
    EXPECT_EQ(child(dialog, "FirstName")->selectedText(), QStringLiteral("Ann")) << "tabbing in selects the text";

    // Typed values are never overwritten by a later proposal.
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Annie"));
    // Shift+Tab returns to the full name, whose text tabbing selects, so "Bea Lee" replaces "Ann
    // Lee" and the next Tab would propose again.
    key(dialog, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Bea Lee"));
    key(dialog, Qt::Key_Tab);
    EXPECT_EQ(child(dialog, "FirstName")->text(), QStringLiteral("Annie"));

    // A click places the caret instead of selecting.
    QLineEdit* directory = child(dialog, "Directory");
    // The click lands five pixels in from the left edge, halfway down the field, so the caret sits
    // near the start and nothing is selected.
    QTest::mouseClick(directory, Qt::LeftButton, {}, QPoint(5, directory->height() / 2));
    EXPECT_EQ(dialog.focusWidget(), directory);
    EXPECT_TRUE(directory->selectedText().isEmpty());
}

TEST_F(StudentDialogsTest, TheWelcomePanelShowsOnlyForALogin)
{
    DBNewStudent fromLogin(QStringLiteral("Christopher"), true);
    DBNewStudent fromRoster(QString(), false);
    present(fromLogin);
    present(fromRoster);
    EXPECT_TRUE(child<QWidget>(fromLogin, "Welcome")->isVisible());
    EXPECT_FALSE(child<QWidget>(fromRoster, "Welcome")->isVisible());
    // Hiding the welcome panel shrinks the dialog, so the roster version is shorter than the login
    // version.
    EXPECT_LT(fromRoster.height(), fromLogin.height());
    EXPECT_EQ(child(fromLogin, "FullName")->text(), QStringLiteral("Christopher"));
    // "Christopher" has eleven letters, and the proposed ID keeps the first eight: "Christop".
    EXPECT_EQ(child(fromLogin, "StudentID")->text(), QStringLiteral("Christop"));
}

TEST_F(StudentDialogsTest, ARefusedEntryKeepsTheDialogOpenWithTheFieldToCorrect)
{
    DBNewStudent dialog(QString(), false);
    present(dialog);
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Gus Guest"));
    key(dialog, Qt::Key_Tab);
    // Lowercase "guest" is refused with a message that names "Guest", so the reserved-ID check
    // ignores case.
    child(dialog, "StudentID")->setText(QStringLiteral("guest"));
    screen.expectMessage(QStringLiteral("This student ID is reserved: Guest"));
    key(dialog, Qt::Key_Return);
    screen.verify();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(focusName(dialog), QStringLiteral("StudentID"));
    // After a refusal the bad ID is selected, so typing replaces it at once.
    EXPECT_EQ(child(dialog, "StudentID")->selectedText(), QStringLiteral("guest"));

    child(dialog, "StudentID")->setText(QStringLiteral("gus"));
    key(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The directory proposed from "Gus Guest" is created on acceptance even though the ID was
    // changed to "gus" afterwards.
    EXPECT_TRUE(UtilsIsDirectory(students() + QStringLiteral("/Gus/SHEETS")));
}

TEST_F(StudentDialogsTest, SetPasswordAcceptsMatchingEntriesInAnyCaseAndClearsOnAMismatch)
{
    DBNewPassword dialog;
    present(dialog);
    EXPECT_EQ(focusName(dialog), QStringLiteral("Password"));
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("abc"));
    key(dialog, Qt::Key_Tab);
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("abd"));
    // A mismatch clears both fields and puts the focus back on the first one, so the student has
    // to type both passwords again.
    screen.expectMessage(QStringLiteral("Your retyped password does not match the new password.  Please re-enter them."));
    key(dialog, Qt::Key_Return);
    screen.verify();
    EXPECT_TRUE(child(dialog, "Password")->text().isEmpty());
    EXPECT_TRUE(child(dialog, "RetypePassword")->text().isEmpty());
    EXPECT_EQ(focusName(dialog), QStringLiteral("Password"));

    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("abc"));
    key(dialog, Qt::Key_Tab);
    // "abc" and "ABC" count as matching, and the stored form is the scramble of the first entry,
    // "abc".
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("ABC"));
    key(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QByteArray expected;
    UtilsEncryptText(QStringLiteral("abc"), expected, false);
    EXPECT_EQ(dialog.scrambledPassword(), expected);
}

TEST_F(StudentDialogsTest, TheRosterListsNamesAndItsButtonsActOnTheSelection)
{
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    rosterStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    DBRoster dialog;
    present(dialog);
    auto* list = child<QListWidget>(dialog, "Students");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ann Bee"));
    // The first student is selected on opening, so the buttons have a target without a click.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(child<QPushButton>(dialog, "Done")->isDefault());

    key(dialog, Qt::Key_Down);
    // The arrow key moves through the list while focus stays in the dialog.
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(focusName(dialog), QStringLiteral("Students"));
    EXPECT_EQ(list->currentRow(), 1);
    // Both answers are queued before the keys are sent: Yes to the removal question, then reply 10
    // to the follow-up about Cy Dee's journal and lab files.
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Cy Dee from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Cy Dee?"),
                Reply{10, {}});
    // Walks the tab order from the list through every button; the loop ends on "Delete", so Space
    // presses it.
    for (const char* next : {"Done", "Login", "Edit", "New", "Delete"}) {
        key(dialog, Qt::Key_Tab);
        EXPECT_EQ(focusName(dialog), QLatin1String(next));
    }
    key(dialog, Qt::Key_Space);
    screen.verify();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ann Bee"));
    // The roster itself, not only the list, loses "cd".
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
}

TEST_F(StudentDialogsTest, OpenCourseChoosesTheSelectedCourseWithEnter)
{
    DBOpenCourse dialog;
    present(dialog);
    auto* list = child<QListWidget>(dialog, "Courses");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Spreadsheets"));
    key(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Enter accepts the preselected course; its key and directory are read from the registry entry
    // the fixture made.
    EXPECT_EQ(dialog.courseKey(), QStringLiteral("SHEETS"));
    EXPECT_EQ(dialog.courseDir(), courseDir);
}

TEST_F(StudentDialogsTest, EnterOnAMissingCourseActsOnceAndOpensNoOther)
{
    const QString typingDir = dir.file(QStringLiteral("typing"));
    CourseBuilder(typingDir, QStringLiteral("TYPING"), QStringLiteral("Typing")).goal(1, QStringLiteral("Keys")).build();
    Registry().AddCourse(QStringLiteral("TYPING"), QStringLiteral("Typing"), typingDir, UtilsJoinPath(typingDir, QStringLiteral("LabFiles")),
                         UtilsJoinPath(typingDir, QStringLiteral("Answers")));
    // The course directory is deleted while its registry entry stays, so choosing it finds nothing
    // on disk.
    ASSERT_TRUE(QDir(courseDir).removeRecursively());
    DBOpenCourse dialog;
    present(dialog);
    auto* list = child<QListWidget>(dialog, "Courses");
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(list->currentItem()->text(), QStringLiteral("Spreadsheets"));
    // The course is gone: not looked for, and taken off the list.
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of SHEETS course database."), Reply{})
        .expectMessage(QStringLiteral("Path for course Spreadsheets not found: . Do you want to locate it?"), MsgBox::No)
        .expectMessage(QStringLiteral("Do you want course Spreadsheets removed from the registry?"), MsgBox::Yes);
    key(dialog, Qt::Key_Return);
    screen.verify();
    // One Enter, one answer: the course that moved up is not opened in the same stroke.
    EXPECT_TRUE(dialog.isVisible());
    // The dialog stays open and is not accepted, although "Typing" is now the only course left.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Typing"));
}

TEST_F(StudentDialogsTest, StudentInfoRefusesTheGuestsDirectoryAndOffersNoPasswordToTheGuest)
{
    // With a guest logged in, the password button is disabled and the guest directory counts as
    // reserved.
    Workshop().GuestLoggedIn = true;
    DBEditStudent dialog(QStringLiteral("ab"), QStringLiteral("Ann Bee"), QStringLiteral("Ann"), StartupGuestPath());
    present(dialog);
    EXPECT_FALSE(child<QPushButton>(dialog, "Password")->isEnabled());
    EXPECT_EQ(child<QLabel>(dialog, "StudentID")->text(), QStringLiteral("ab"));
    // Heard by its own label, not by the Student ID's that also leads to it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child(dialog, "FullName"))->text(QAccessible::Name), QStringLiteral("Full Name"));
    screen.expectMessage(QStringLiteral("This directory is reserved: ") + StartupGuestPath());
    key(dialog, Qt::Key_Return);
    screen.verify();
    // The refusal puts the focus on the directory field and keeps the dialog open for a
    // correction.
    EXPECT_EQ(focusName(dialog), QStringLiteral("Directory"));
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
