/*
 * Drives the preferences dialogs DBProperties and DBPathInfo on top of ShellCourseFixture, which
 * supplies login, the scripted screen, the bar, the temporary dir and the Workshop state. Each
 * test logs in, opens the dialog with SetUp and show, changes its controls through accessors and
 * clicks, then checks the Workshop globals, a fresh Registry and the settings reread from the
 * journal. screen.expect and expectMessage queue the prompts the next click must raise, and
 * screen.verify checks that they all appeared. So every expectation is set before the click that
 * raises it.
 */
#include "ShellCourseFixture.h"

#include "core/Registry.h"
#include "shell/preferences/DBPathInfo.h"
#include "shell/preferences/DBProperties.h"
#include "students/StudentDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Adds the dialog under test and helpers to open it, press OK and reread the stored preferences.
class DBPropertiesTest : public ShellCourseFixture {
protected:
    void openDialog()
    {
        dialog = std::make_unique<DBProperties>();
        // The dialog is shown only if SetUp reports success.
        ASSERT_TRUE(dialog->SetUp());
        dialog->show();
    }
    // OK is clicked with the mouse, so the dialog's own checks run just as when the student
    // presses it.
    void pressOk() { QTest::mouseClick(dialog->Button(QStringLiteral("OK")), Qt::LeftButton); }
    // The preferences as a freshly logged-in student would read them from the journal.
    std::unique_ptr<Student> reread()
    {
        // The course is released first. A new Student for "ab" is then initialised from
        // Student::Path(), so the values come from storage and not from the student in memory.
        WorkshopFreeCourse();
        auto student = std::make_unique<Student>();
        EXPECT_TRUE(student->Init(QStringLiteral("ab"), {}, Student::Path(), false));
        return student;
    }

    std::unique_ptr<DBProperties> dialog;
};

// ParsePassingScore reads the leading number and rounds it, so " 7.6" gives 8. Text that does not
// start with a number gives 0. Numbers outside 0 to 100, including "1e9" read with its exponent,
// give nullopt.
TEST(PassingScore, TheLeadingNumberCountsAndOnlyZeroToHundredIsTaken)
{
    const struct {
        const char* typed;
        std::optional<qint16> stored;
    } cases[] = {
        {"75", 75}, {"75 percent", 75}, {" 7.6", 8}, {"abc", 0}, {"", 0}, {"0", 0}, {"100", 100},
        {"150", std::nullopt}, {"-5", std::nullopt}, {"99999", std::nullopt}, {"1e9", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBProperties::ParsePassingScore(QString::fromLatin1(c.typed)), c.stored) << c.typed;
}

TEST_F(DBPropertiesTest, OkStoresEveryControlAndSwitchesMultiUserAtOnce)
{
    login();
    bool verbose = false;
    int verboseCalls = 0;
    // Replaces the assistant's verbosity hook, to see that OK switches it once and in which
    // direction.
    Workshop().assistantVerbose = [&](bool on) {
        verbose = on;
        ++verboseCalls;
    };
    openDialog();
    // Terse is the option selected when the dialog opens for this student.
    EXPECT_TRUE(dialog->Option(QStringLiteral("Terse"))->isChecked());
    // The check boxes are reached by their object names and all switched on.
    for (const char* name : {"PreTest", "Labs", "PostTest", "Results", "AutoSave", "CleanupLabs", "MultiUser"})
        dialog->Check(QString::fromLatin1(name))->setChecked(true);
    // The radio buttons are clicked rather than set, so the other option in each group turns off
    // as it would for the student.
    QTest::mouseClick(dialog->Option(QStringLiteral("Verbose")), Qt::LeftButton);
    QTest::mouseClick(dialog->Option(QStringLiteral("Manual")), Qt::LeftButton);
    // Selecting all first makes the typed text replace the old score; "75 points" is stored as 75
    // by its leading number.
    dialog->PassingScore()->selectAll();
    QTest::keyClicks(dialog->PassingScore(), QStringLiteral("75 points"));
    pressOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The menu must reflect multi-user mode as soon as OK is pressed, not only after a restart.
    EXPECT_TRUE(bar.multiUser) << "the menu changes at once";
    EXPECT_TRUE(Workshop().MultiUserMode);
    EXPECT_TRUE(Registry().MultiUser());
    // The hook must be called exactly once, with true.
    EXPECT_EQ(verboseCalls, 1);
    EXPECT_TRUE(verbose) << "the assistant speaks verbosely without a restart";

    // Everything below is read back from storage, proving that OK saved it.
    const std::unique_ptr<Student> stored = reread();
    EXPECT_TRUE(stored->PreTest && stored->Labs && stored->PostTest && stored->Results && stored->AutoSave
                && stored->CleanupLabs);
    EXPECT_EQ(stored->PassingScore, 75);
    // Manual was chosen, so AutoLaunch is expected off.
    EXPECT_FALSE(stored->AutoLaunch);
    EXPECT_TRUE(stored->VerboseMessages());
}

TEST_F(DBPropertiesTest, AScoreOutOfRangeKeepsTheDialogOpenAndEscapeCancels)
{
    login();
    Student& student = *Workshop().CurrentStudent;
    // A known score and PreTest setting are saved first, so the test can show that cancelling
    // stores nothing.
    student.PassingScore = 60;
    student.PreTest = false;
    ASSERT_TRUE(student.SaveSettings(Student::Preferences));
    openDialog();
    // This change must be dropped when the dialog is cancelled.
    dialog->Check(QStringLiteral("PreTest"))->setChecked(true);
    // Each score out of range raises the same message, keeps the dialog open and puts the focus
    // back in the score box.
    for (const char* typed : {"150", "-5"}) {
        dialog->PassingScore()->setText(QString::fromLatin1(typed));
        screen.expectMessage(QStringLiteral("The passing score must be a number from 0 to 100."));
        pressOk();
        screen.verify();
        EXPECT_TRUE(dialog->isVisible()) << typed;
        EXPECT_EQ(dialog->focusWidget(), dialog->PassingScore());
    }
    // Escape rejects the dialog, leaving both the student in memory and the stored values as they
    // were.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Workshop().CurrentStudent->PassingScore, 60);
    EXPECT_FALSE(Workshop().CurrentStudent->PreTest);
    EXPECT_EQ(reread()->PassingScore, 60) << "nothing stored";
}

TEST_F(DBPropertiesTest, StudentInfoReopensTheCourseFromTheNewDirectory)
{
    login();
    const QString oldDir = Student::Path();
    // Looks the student up in a fresh Registry, giving "<no entry>" when there is none, so the
    // stored roster path is read and not a cached one.
    const auto rosterPath = [] {
        Registry registry;
        return registry.SetStudentID(QStringLiteral("ab")) ? registry.StudentPath() : QStringLiteral("<no entry>");
    };
    // The roster entry starts at the old directory.
    ASSERT_TRUE(Registry().AddStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"), oldDir));
    const QString newDir = dir.file(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().mkpath(newDir));
    // The journal is copied so the new directory is a valid place to reopen the course from.
    ASSERT_TRUE(QFile::copy(QDir(oldDir).filePath(QStringLiteral("Journal.mdb")), QDir(newDir).filePath(QStringLiteral("Journal.mdb"))));
    openDialog();
    // Builds the edit-student dialog's answer: OK with a new name and the given directory.
    auto edited = [](const QString& directory) {
        return Reply{MsgBox::Ok,
                     {{QStringLiteral("fullName"), QStringLiteral("Ann Brown")},
                      {QStringLiteral("firstName"), QStringLiteral("Ann")},
                      {QStringLiteral("directory"), directory}}};
    };

    // A directory without the journal: the student stays on the old one.
    screen.expect(kEditStudentDialog, QString(), edited(dir.file(QStringLiteral("nowhere"))));
    // The complaint about the missing journal may appear; its text is not checked.
    screen.allow(kMessageBox);
    QTest::mouseClick(dialog->Button(QStringLiteral("Edit")), Qt::LeftButton);
    // The refused move leaves the path, the roster entry and the loaded course untouched, and the
    // directory label stays hidden.
    EXPECT_EQ(Student::Path(), oldDir);
    EXPECT_EQ(rosterPath(), oldDir);
    ASSERT_TRUE(Workshop().CourseLoaded && Workshop().CurrentCourse) << "the course is still there";
    EXPECT_FALSE(dialog->StudentDir()->isVisible());

    // This time the directory holds the copied journal.
    screen.expect(kEditStudentDialog, QString(), edited(newDir));
    QTest::mouseClick(dialog->Button(QStringLiteral("Edit")), Qt::LeftButton);
    screen.verify();
    QStringList shownDirectories;
    for (const Prompt& prompt : screen.shown()) {
        if (prompt.kind == kEditStudentDialog)
            shownDirectories.append(prompt.inputs.value(QStringLiteral("directory")).toString());
    }
    // The edit dialog opened with the old directory both times, because the first move was
    // refused.
    EXPECT_EQ(shownDirectories, (QStringList{oldDir, oldDir}));
    EXPECT_EQ(Student::Path(), newDir);
    EXPECT_EQ(rosterPath(), newDir) << "the next login finds the journal where the student now works";
    // The course's database is reopened from the journal in the new directory.
    EXPECT_EQ(Workshop().CurrentCourse->DB()->path(), QDir(newDir).filePath(QStringLiteral("Journal.mdb")));
    EXPECT_EQ(Workshop().CurrentStudent->FullName, QStringLiteral("Ann Brown"));
    // After the move the dialog shows the student's directory in its label.
    EXPECT_TRUE(dialog->StudentDir()->isVisible());
    EXPECT_EQ(dialog->StudentDir()->text(), newDir);
}

class DBPathInfoTest : public ShellCourseFixture {
protected:
    void openDialog()
    {
        dialog = std::make_unique<DBPathInfo>();
        dialog->SetUp();
        dialog->show();
    }
    void pressOk() { QTest::mouseClick(dialog->Button(QStringLiteral("OK")), Qt::LeftButton); }
    std::unique_ptr<DBPathInfo> dialog;
};

TEST_F(DBPathInfoTest, EachRowBrowsesForItsOwnKindOfFile)
{
    // Each row browses with its own default file name and filter; a filter is a list of
    // "description|pattern" pairs.
    const struct {
        int row;
        const char* file;
        const char* filter;
    } cases[] = {
        {0, "stop.wav", "All Files (*.*)|*.*|Corvantis Waves(*.wav)|*.wav"},
        {1, "Tutorial", "All Files (*.*)|*.*"},
        {2, "About.hlp", "All Files (*.*)|*.*|Course About(*.hlp)|*.hlp"},
        {3, "Answers.txt", "All Files (*.*)|*.*"},
    };
    login();
    openDialog();
    for (const auto& c : cases) {
        const QString chosen = QStringLiteral("/chosen/%1/%2").arg(c.row).arg(QString::fromLatin1(c.file));
        screen.expect(kFileDialog, QString(), Reply{MsgBox::Ok, {{QStringLiteral("fileName"), chosen}}});
        // The row's current text is passed to the file dialog as its starting directory.
        dialog->Directory(c.row)->setText(QStringLiteral("/start"));
        QTest::mouseClick(dialog->Browse(c.row), Qt::LeftButton);
        screen.verify();
        const QVariantMap inputs = screen.shown().last().inputs;
        // The shown prompts are checked after verify: the last one is this row's file dialog.
        EXPECT_EQ(screen.shown().last().title, QStringLiteral("Browse"));
        EXPECT_EQ(inputs.value(QStringLiteral("fileName")).toString(), QString::fromLatin1(c.file));
        EXPECT_EQ(inputs.value(QStringLiteral("filter")).toString(), QString::fromLatin1(c.filter));
        EXPECT_EQ(inputs.value(QStringLiteral("directory")).toString(), QStringLiteral("/start"));
        EXPECT_EQ(dialog->Directory(c.row)->text(), QStringLiteral("/chosen/%1").arg(c.row));
    }
    DBPathInfo::RowFiles files;
    // Rows run from 0 to 3, so row 4 has no files and FilesOfRow returns false.
    EXPECT_FALSE(DBPathInfo::FilesOfRow(4, files));
}

TEST_F(DBPathInfoTest, PathsAreCheckedAndStoredOnlyWhenAccepted)
{
    login();
    // The labs directory from the globals is expected to fill row 2 when the dialog opens.
    const QString labs = Globals().labsDir;
    openDialog();
    EXPECT_EQ(dialog->Directory(2)->text(), labs);

    const QString waves = dir.file(QStringLiteral("waves"));
    ASSERT_TRUE(QDir().mkpath(waves));
    // An empty stop.wav is created in the new waves directory.
    QFile(QDir(waves).filePath(QStringLiteral("stop.wav"))).open(QIODevice::WriteOnly);
    dialog->Directory(0)->setText(waves);
    dialog->Directory(1)->setText(dir.path());
    // An empty labs row stops OK with a message and puts the focus on that row.
    dialog->Directory(2)->clear();
    screen.expectMessage(QStringLiteral("You must specify a labfiles directory."));
    pressOk();
    screen.verify();
    EXPECT_EQ(dialog->focusWidget(), dialog->Directory(2));

    dialog->Directory(2)->setText(labs);
    // An empty row 3 is a path that cannot be found, so the student is asked whether to use it
    // anyway.
    dialog->Directory(3)->clear();
    screen.expectMessage(QStringLiteral("Path not found: \r\nDo you want to use this path anyway?"), MsgBox::No);
    pressOk();
    screen.verify();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), dialog->Directory(3));
    // Answering No keeps the dialog open with the focus on row 3, and nothing is stored, not even
    // the valid wave path.
    EXPECT_NE(Workshop().WaveDir, waves) << "nothing taken on No";

    // Answering Yes accepts. Every row is then stored in the registry and the workshop globals,
    // row 3 included, as typed.
    screen.expectMessage(QStringLiteral("Path not found: \r\nDo you want to use this path anyway?"), MsgBox::Yes);
    pressOk();
    screen.verify();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Workshop().WaveDir, waves);
    Registry registry;
    EXPECT_EQ(registry.WavePath(), waves);
    EXPECT_EQ(registry.TutorPathEntry(), dir.path());
    EXPECT_EQ(registry.LabsPath(), labs);
    EXPECT_EQ(Globals().labsDir, labs);
}

} // namespace
