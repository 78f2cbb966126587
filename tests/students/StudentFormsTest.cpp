/*
 * Checks the new-student form helpers: how NewStudentProposals fills the empty fields from the
 * typed full name, and how NewStudentOK refuses a bad ID or directory with a message and a field
 * to focus. It also checks that NewStudentOK makes the directory and asks about a journal already
 * there, and how the password helpers and the welcome text behave. Each test starts from a started
 * workshop and scripts every expected message on the screen. screen.verify then fails a case on a
 * message that was expected but never shown.
 */
#include "StartupFixture.h"

#include "core/Scrambler.h"
#include "students/StudentForms.h"

namespace {

// Runs the base fixture's setup and then startedOn() before each test, so students() and the
// roster helpers work from the first line of every test.
class StudentFormsTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        startedOn();
    }
};

TEST_F(StudentFormsTest, ProposalsComeFromTheFirstWordOfTheFullNameAndFillOnlyEmptyFields)
{
    struct Case {
        StudentFields typed;
        StudentFields proposed;
    };
    // root is the students' directory: a proposed directory is root, then the ID, then SHEETS, so
    // Ann gives root/Ann/SHEETS.
    const QString root = students();
    // The ID is cut to eight characters while the first name keeps the whole first word:
    // Christopher, eleven letters, becomes the ID Christop, and the directory follows the cut ID.
    // The third case has every field typed, and none of them changes.
    const QList<Case> cases = {
        {{QStringLiteral("Ann Lee"), {}, {}, {}},
         {QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Ann"), root + QStringLiteral("/Ann/SHEETS")}},
        {{QStringLiteral("Christopher"), {}, {}, {}},
         {QStringLiteral("Christopher"), QStringLiteral("Christopher"), QStringLiteral("Christop"),
          root + QStringLiteral("/Christop/SHEETS")}},
        {{QStringLiteral("Ann Lee"), QStringLiteral("Annie"), QStringLiteral("al"), QStringLiteral("/x")},
         {QStringLiteral("Ann Lee"), QStringLiteral("Annie"), QStringLiteral("al"), QStringLiteral("/x")}},
        // An ID that would leave the students' directory proposes no directory.
        {{QStringLiteral("../up"), {}, {}, {}}, {QStringLiteral("../up"), QStringLiteral("../up"), QStringLiteral("../up"), QString()}},
    };
    for (const Case& c : cases) {
        // Works on a copy so each case starts from its own typed fields; only the three proposed
        // fields are compared, never the full name.
        StudentFields fields = c.typed;
        NewStudentProposals(fields);
        // The typed full name goes with each failure so the failing case can be told from the
        // others.
        EXPECT_EQ(fields.firstName, c.proposed.firstName) << c.typed.fullName.toStdString();
        EXPECT_EQ(fields.studentId, c.proposed.studentId) << c.typed.fullName.toStdString();
        EXPECT_EQ(fields.directory, c.proposed.directory) << c.typed.fullName.toStdString();
    }
}

TEST_F(StudentFormsTest, NewStudentOkRefusesEachBadEntryWithItsMessageAndField)
{
    // Puts ab on the roster for the last case, where AB collides with it whatever the case, and
    // the message names the holder.
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // fine passes every directory check, so the ID cases are refused on the ID alone; none of the
    // refusals may create it, as checked at the end.
    const QString fine = UtilsJoinPath(students(), QStringLiteral("new"));
    struct Case {
        QString id;
        QString directory;
        QString message;
        StudentFields::Field focus;
    };
    // Reserved IDs match without regard to case: gUEST is refused, and the message shows Guest.
    // The guest path with a trailing slash is still taken as the reserved directory, and the
    // message quotes it without the slash.
    const QList<Case> cases = {
        {QString(), fine, QStringLiteral("You must specify a student ID."), StudentFields::StudentID},
        {QStringLiteral("gUEST"), fine, QStringLiteral("This student ID is reserved: Guest"), StudentFields::StudentID},
        {QStringLiteral(".."), fine, QStringLiteral("This student ID is not valid: .."), StudentFields::StudentID},
        {QStringLiteral("a/b"), fine, QStringLiteral("This student ID is not valid: a/b"), StudentFields::StudentID},
        {QStringLiteral("cd"), QString(), QStringLiteral("You must specify a directory."), StudentFields::Directory},
        {QStringLiteral("cd"), StartupGuestPath() + QLatin1Char('/'),
         QStringLiteral("This directory is reserved: ") + StartupGuestPath(), StudentFields::Directory},
        {QStringLiteral("AB"), fine, QStringLiteral("Ann Bee is already using the student ID: AB  Please choose another ID."),
         StudentFields::StudentID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        screen.expectMessage(c.message);
        // focus starts on FullName so each case shows that a refusal moves it to the field named
        // in the case.
        StudentFields fields{QStringLiteral("Someone Else"), QStringLiteral("Some"), c.id, c.directory};
        bool overwrite = true;
        QString madeFrom;
        StudentFields::Field focus = StudentFields::FullName;
        EXPECT_FALSE(NewStudentOK(fields, overwrite, madeFrom, focus));
        EXPECT_EQ(focus, c.focus);
        screen.verify();
    }
    // A refused entry may neither create its directory nor add to the roster, which still holds ab
    // alone.
    EXPECT_FALSE(QFileInfo::exists(fine));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
}

// The journal of the student logged in is open under the workshop: a new student is
// never made there, by another ID or the same, however the path is written.
TEST_F(StudentFormsTest, NewStudentOkRefusesTheLoggedInStudentsDirectory)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    bool retry = false;
    // Logging ab in opens their journal, so both directories in the loop, which lead to abDir,
    // must be refused.
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    // The second path reaches abDir through ./ and x/.. with a trailing slash; the message quotes
    // the directory as typed, not cleaned.
    for (const auto& [id, directory] : {std::pair{QStringLiteral("cd"), abDir},
                                        std::pair{QStringLiteral("ab"), students() + QStringLiteral("/./x/../ab/")}}) {
        SCOPED_TRACE(directory.toStdString());
        screen.expectMessage(QStringLiteral("This directory is in use by the student who is logged in: ") + directory);
        StudentFields fields{QStringLiteral("Ann Bee"), QStringLiteral("Ann"), id, directory};
        bool overwrite = true;
        QString madeFrom;
        StudentFields::Field focus = StudentFields::FullName;
        EXPECT_FALSE(NewStudentOK(fields, overwrite, madeFrom, focus));
        EXPECT_EQ(focus, StudentFields::Directory);
        screen.verify();
    }
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    // ab's journal was left untouched by the refusals and still holds ab's own ID.
    EXPECT_EQ(journalValue(abDir, QStringLiteral("StudentID")), QStringLiteral("ab"));
}

TEST_F(StudentFormsTest, NewStudentOkMakesTheDirectoryAndAsksAboutAJournalAlreadyThere)
{
    const QString fresh = UtilsJoinPath(students(), QStringLiteral("cd/SHEETS"));
    StudentFields fields{QStringLiteral("Cy Dee"), QStringLiteral("Cy"), QStringLiteral("cd"), fresh};
    bool overwrite = true;
    QString madeFrom;
    StudentFields::Field focus = StudentFields::FullName;
    // The directory does not exist yet, so it is made and no overwrite question is asked.
    ASSERT_TRUE(NewStudentOK(fields, overwrite, madeFrom, focus));
    EXPECT_TRUE(UtilsIsDirectory(fresh));
    // overwrite is cleared because there was no journal to replace.
    EXPECT_FALSE(overwrite);
    // madeFrom names the outermost directory the call made, so a cancelled form can remove it
    // again; here students() itself did not exist before.
    EXPECT_EQ(madeFrom, students()) << "the outermost directory that was made";
    EXPECT_FALSE(QFileInfo::exists(UtilsJoinPath(fresh, QStringLiteral("Journal.lock")))) << "nothing left should the student cancel";

    const QString question = QStringLiteral("A student journal already exists in this directory.  Overwrite it?");
    // A journal file in the directory now brings the overwrite question on each call.
    dir.write(QStringLiteral("students/cd/SHEETS/Journal.mdb"), "x");
    // Yes accepts and replaces, No accepts and keeps the journal, Cancel refuses; madeFrom stays
    // empty because the directory already exists.
    for (const auto& [answer, accepted, replaced] :
         {std::tuple{MsgBox::Yes, true, true}, std::tuple{MsgBox::No, true, false}, std::tuple{MsgBox::Cancel, false, false}}) {
        screen.expectMessage(question, answer);
        EXPECT_EQ(NewStudentOK(fields, overwrite, madeFrom, focus), accepted) << answer;
        EXPECT_EQ(overwrite, replaced) << answer;
        EXPECT_EQ(madeFrom, QString()) << answer;
        screen.verify();
    }
    // The question offers Yes, No and Cancel with the third button, Cancel, as the default, and
    // the refusal put focus on the directory.
    EXPECT_EQ(screen.shown().last().buttons, MsgBox::YesNoCancel | MsgBox::DefaultButton3);
    EXPECT_EQ(focus, StudentFields::Directory);
}

// The retyped password is compared without regard to case (abc matches ABC), and an empty password
// passes.
TEST_F(StudentFormsTest, ANewPasswordMustBeLettersAndDigitsTypedTwiceInAnyCase)
{
    struct Case {
        QString password;
        QString retyped;
        QString message;
    };
    const QList<Case> cases = {
        {QStringLiteral("abc"), QStringLiteral("ABC"), {}},
        {QString(), QString(), {}},
        {QStringLiteral("ab-12"), QStringLiteral("ab-12"), QStringLiteral("Password can only contain alpha-numeric characters.")},
        {QStringLiteral("abc"), QStringLiteral("abd"),
         QStringLiteral("Your retyped password does not match the new password.  Please re-enter them.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + "/" + c.retyped.toStdString());
        if (!c.message.isEmpty())
            screen.expectMessage(c.message);
        // out starts as junk so each case shows it is overwritten: with the scrambled password on
        // success and emptied on refusal.
        QByteArray out = "junk";
        EXPECT_EQ(NewPasswordOK(c.password, c.retyped, out), c.message.isEmpty());
        QByteArray expected;
        // The expected bytes come from the same scrambler call with the same flag, so the test
        // does not hang on the scrambled format.
        if (c.message.isEmpty())
            UtilsEncryptText(c.password, expected, false);
        EXPECT_EQ(out, expected);
        screen.verify();
    }
}

// LoginPassword refuses the same characters as NewPasswordOK but answers with empty bytes and no
// message, as none is scripted here.
TEST_F(StudentFormsTest, ALoginPasswordWithOtherCharactersScramblesToNothingWithoutAMessage)
{
    EXPECT_EQ(LoginPassword(QStringLiteral("ab-12")), QByteArray());
    EXPECT_FALSE(LoginPassword(QStringLiteral("ab12")).isEmpty());
}

// With the first argument false nothing follows the base text; with it true the Cancel sentence is
// added, naming a guest login only when the second argument is false.
TEST_F(StudentFormsTest, TheWelcomeTextOffersTheWayBackOnlyInMultiUserMode)
{
    const QString base = NewStudentInfoText(false, true);
    EXPECT_TRUE(base.endsWith(QStringLiteral("created for you.")));
    EXPECT_EQ(NewStudentInfoText(true, true), base + QStringLiteral("  Or click Cancel to retry logging in."));
    EXPECT_EQ(NewStudentInfoText(true, false), base + QStringLiteral("  Or click Cancel to retry logging in or log in as a guest."));
}

} // namespace
