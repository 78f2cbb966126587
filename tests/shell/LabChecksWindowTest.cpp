#include "DialogDriver.h"

#include "shell/dialogs/DBLabChecks.h"
#include "support/FakeClock.h"
#include "tutor/TutorDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class LabChecksWindow : public ::testing::Test {
protected:
    void TearDown() override { Globals().showingModal = false; }

    const QStringList problems = {QStringLiteral("Cell B6 should add up B2:B5 with a formula."),
                                  QStringLiteral("expenses.fods is not in your lab folder.")};
    FakeClock clock;
    RecordedSound sound;
    WindowScreen screen{&sound};
};

// Every failed check is listed; Enter, Escape and the close button all go back to the
// lab, and only a course that allows it offers to mark the task done anyway.
TEST_F(LabChecksWindow, ListsTheProblemsAndGoesBackToTheLabByDefault)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        WhenShown<DBLabChecks>([&](DBLabChecks* window) {
            ASSERT_EQ(window->Problems->count(), 2);
            EXPECT_TRUE(window->Problems->item(0)->text().endsWith(problems[0]));
            EXPECT_TRUE(window->Problems->item(1)->text().endsWith(problems[1]));
            EXPECT_EQ(window->MarkDone, nullptr);
            EXPECT_TRUE(window->BackToLab->isDefault());
            EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Heading"))->buddy(), window->Problems);
            EXPECT_FALSE(window->Problems->accessibleName().isEmpty());
            QTest::keyClick(window, Qt::Key(key));
        });
        EXPECT_FALSE(DialogsLabChecks(QStringLiteral("Add up a column"), problems, false));
    }
}

TEST_F(LabChecksWindow, AdvisoryChecksOfferMarkAsDoneAnyway)
{
    WhenShown<DBLabChecks>([](DBLabChecks* window) {
        ASSERT_NE(window->MarkDone, nullptr);
        EXPECT_TRUE(window->BackToLab->isDefault());
        QTest::keyClick(window, Qt::Key_Return);
    });
    EXPECT_FALSE(DialogsLabChecks(QStringLiteral("Add up a column"), problems, true));

    // Alt+M, the button's mnemonic, marks the task done. A mnemonic reaches only the
    // active window, which a busy machine activates a while after showing it.
    WhenShown<DBLabChecks>([](DBLabChecks* window) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_M, Qt::AltModifier);
        // The button clicks a moment later; should the key have been lost, the window
        // closes (and the test fails) rather than waits for ever.
        QTimer::singleShot(5000, window, &QDialog::reject);
    });
    EXPECT_TRUE(DialogsLabChecks(QStringLiteral("Add up a column"), problems, true));
}

// The heading and the advice agree in number with the problems they speak of.
TEST_F(LabChecksWindow, TheWordingAgreesWithOneProblemOrMany)
{
    struct Case {
        QStringList problems;
        bool mayMarkDone;
        QString heading;
        QString advice;
    };
    const QList<Case> cases = {
        {problems.mid(0, 1), false, QStringLiteral("One thing in your work on \"Sums\" is not right yet:"),
         QStringLiteral("Go back to the lab to put it right, save, and choose Mark As Done again.")},
        {problems.mid(0, 1), true, QStringLiteral("One thing in your work on \"Sums\" is not right yet:"),
         QStringLiteral("Go back to the lab to put it right, save, and choose Mark As Done again; or mark the task done as it is.")},
        {problems, false, QStringLiteral("2 things in your work on \"Sums\" are not right yet:"),
         QStringLiteral("Go back to the lab to put them right, save, and choose Mark As Done again.")},
        {problems, true, QStringLiteral("2 things in your work on \"Sums\" are not right yet:"),
         QStringLiteral("Go back to the lab to put them right, save, and choose Mark As Done again; or mark the task done as it is.")},
    };
    for (const Case& c : cases) {
        DBLabChecks window(QStringLiteral("Sums"), c.problems, c.mayMarkDone);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Heading"))->text(), c.heading);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Advice"))->text(), c.advice);
    }
}

} // namespace
