/*
 * Signs a student in to a set-up training centre's server before their journal opens, and handles
 * the acts around that: signing out, changing a password, choosing a first password and acting as
 * the centre's manager. Most functions first ask centreJournal whether the journal in the student
 * directory lives on a server and the seat's connection names a centre that was set up. Where it
 * does not, sign-in and sign-out do nothing and the others give false or null. StudentSignIn
 * alternates server attempts with password prompts, then has a one-time password replaced by
 * calling StudentAskFirstCentrePassword and then StudentChangeCentrePassword. Passwords travel
 * scrambled by UtilsEncryptText.
 */
#include "students/StudentSignIn.h"

#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "core/db/ServerConnection.h"
#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Scrambler.h"
#include "core/Screen.h"
#include "students/StudentDialogs.h"

namespace {

// At most four prompts: askPassword runs with prompt 0 to 3, and when the password from the fourth
// fails the loop gives up; a password passed in by the caller is tried first and does not count.
constexpr int kPasswordPrompts = 4;

// The centre's seat connection and the student's login, when the journal in `studentDir`
// is on a centre that was set up.
bool centreJournal(const QString& studentDir, QString& seat, QString& login)
{
    const DatabaseLocation journal = DatabaseLocation::JournalIn(studentDir);
    if (!journal.onServer())
        return false;
    seat = CentreServer().connection;
    login = journal.schema();
    return !seat.isEmpty() && CentreIsSetUp(seat);
}

// Prompt 0 names the current course's journal and later prompts say the last entry was wrong;
// `scrambled` is cleared before the dialog, so a cancel leaves it empty.
bool askPassword(int prompt, QByteArray& scrambled)
{
    const QString text = prompt == 0
                             ? QStringLiteral("Enter the password for your ") + Globals().currentCourseName + QStringLiteral(" journal.")
                             : QStringLiteral("Incorrect password.  Try again.");
    QString entry;
    scrambled.clear();
    if (!DialogsAsk(Globals().appTitle, text, 0, true, entry))
        return false;
    UtilsEncryptText(entry, scrambled, false);
    return true;
}

} // namespace

// With no seat configured no setup is checked; otherwise any non-empty text from
// CentreSetupMismatch is both logged and shown, and the seat is refused.
bool StudentSeatFitsCentre()
{
    const QString seat = CentreServer().connection;
    const QString mismatch = seat.isEmpty() ? QString() : CentreSetupMismatch(seat);
    if (mismatch.isEmpty())
        return true;
    UtilsReportError(Err::CannotOpenFile, mismatch);
    UtilsMessage(mismatch);
    return false;
}

bool StudentSignsInToCentre(const QString& studentDir)
{
    QString seat;
    QString login;
    return centreJournal(studentDir, seat, login);
}

bool StudentSignIn(const QString& studentDir, QByteArray& scrambled)
{
    QString seat;
    QString login;
    if (!centreJournal(studentDir, seat, login))
        return true;
    QByteArray entered = scrambled;
    // Each pass tries the password in hand, if any: SignedIn ends the loop, Failed (server
    // trouble) ends sign-in at once, and any other result leads to another prompt.
    for (int prompts = 0;;) {
        if (!entered.isEmpty()) {
            QString detail;
            const CentreSignInResult result = CentreSignStudentIn(seat, login, entered, detail);
            if (result == CentreSignInResult::SignedIn)
                break;
            if (result == CentreSignInResult::Failed) {
                UtilsReportError(Err::CannotOpenFile, QStringLiteral("signing in to the training centre's server: ") + detail);
                UtilsMessage(QStringLiteral("Unable to sign in to the training centre's server: ") + detail);
                return false;
            }
        }
        if (prompts == kPasswordPrompts) {
            UtilsMessage(QStringLiteral("Incorrect password.  Unable to open course."));
            return false;
        }
        if (!askPassword(prompts++, entered))
            return false;
    }
    // A password the manager gave is the student's to replace before anything else.
    const QString own = CentreConnectionFor(seat, login);
    if (CentrePasswordIsOneTime(own)) {
        UtilsMessage(QStringLiteral("Your password was set by the training centre's manager for your first sign-in.  "
                                    "Choose a password of your own now."));
        QByteArray chosen;
        // When the student cancels the new password or the server refuses the change, the student
        // is signed out again rather than left signed in on the one-time password.
        if (!StudentAskFirstCentrePassword(chosen) || !StudentChangeCentrePassword(studentDir, chosen)) {
            CentreSignStudentOut(seat, login);
            return false;
        }
        // The caller is handed the chosen password, not the one-time one that signed in.
        entered = chosen;
    }
    // The caller's `scrambled` changes only here, so every failure above leaves it as it came in.
    scrambled = entered;
    return true;
}

void StudentSignOut(const QString& studentDir)
{
    QString seat;
    QString login;
    if (centreJournal(studentDir, seat, login))
        CentreSignStudentOut(seat, login);
}

// False without a message when the journal is not on a set-up centre; a server refusal is both
// logged and shown. The change goes through the student's own connection on the seat.
bool StudentChangeCentrePassword(const QString& studentDir, const QByteArray& scrambled)
{
    QString seat;
    QString login;
    if (!centreJournal(studentDir, seat, login))
        return false;
    EngineError error;
    if (CentreChangePassword(CentreConnectionFor(seat, login), scrambled, error))
        return true;
    UtilsReportError(error.number, QStringLiteral("changing a password on the training centre's server: ") + error.detail);
    UtilsMessage(QStringLiteral("Unable to change the password on the training centre's server: ") + error.detail);
    return false;
}

// An empty result from the new-password dialog counts as no password, so the dialog repeats until
// one is given or it is cancelled.
bool StudentAskFirstCentrePassword(QByteArray& scrambled)
{
    for (;;) {
        if (!DialogsNewPassword(scrambled))
            return false;
        if (!scrambled.isEmpty())
            return true;
        UtilsMessage(QStringLiteral("At a training centre every student signs in with a password.  Choose one."));
    }
}

// `refused` is set true once a manager is needed, so every early return after that point counts as
// refused; it goes back to false only when the server accepts the manager. The object made for the
// connection is dropped on the refusal return.
std::unique_ptr<CentreActingAs> StudentManagerActs(const QString& studentDir, const QString& why, bool& refused)
{
    refused = false;
    QString seat;
    QString login;
    if (!centreJournal(studentDir, seat, login))
        return nullptr;
    refused = true;
    QString manager;
    QString password;
    if (!DialogsAsk(Globals().appTitle, why + QStringLiteral("  Enter the login of the training centre's manager."), 0, false, manager)
        || manager.trimmed().isEmpty())
        return nullptr;
    if (!DialogsAsk(Globals().appTitle, QStringLiteral("Enter the password of ") + manager.trimmed() + QLatin1Char('.'), 0, true,
                    password))
        return nullptr;
    const QString connection = ServerConnectionAs(seat, manager.trimmed());
    ServerRememberPassword(connection, password.toUtf8());
    // Overwrites the typed characters in this string once the UTF-8 form has been handed to the
    // connection.
    password.fill(QLatin1Char(' '));
    auto acts = std::make_unique<CentreActingAs>(connection);
    QString failure;
    if (!CentreIsManager(connection, failure)) {
        UtilsMessage(QStringLiteral("The training centre's server did not accept the manager's login: ") + failure);
        return nullptr;
    }
    refused = false;
    return acts;
}
