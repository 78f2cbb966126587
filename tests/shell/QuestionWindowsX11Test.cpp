/*
 * Checks that asking for a true/false question window to close from its frame, after an answer is
 * picked but never submitted, records the question as skipped and hands control back to the step.
 * The fixture's bar timer stays off while the question is up and comes back once the close goes
 * through, and the stored answer row then carries the skipped mark.
 */
#include "QuestionFixture.h"

#include "core/desktop/DesktopWindows.h"
#include "shell/dialogs/DBTrueFalse.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace {

// The question windows under a real window manager (the shell_x11 test): the close
// control in the window's frame.
class QuestionWindowsX11 : public QuestionWindows {
protected:
    void SetUp() override
    {
        // A missing X display fails the test outright instead of skipping it, so a run outside the
        // X wrapper cannot pass unnoticed.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_FAIL() << "needs an X display (run through shell_x11)";
        QuestionWindows::SetUp();
    }
};

TEST_F(QuestionWindowsX11, TheCloseControlSkipsTheQuestionAndHandsOnTheStep)
{
    student().PostTest = true;
    ASSERT_TRUE(startTask100());
    auto* trueFalse = ShownWindow<DBTrueFalse>();
    ASSERT_NE(trueFalse, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trueFalse));
    // Clicking a choice only marks it, so the dialog is still open and the bar timer is still
    // stopped when the close request arrives.
    QTest::mouseClick(trueFalse->Answer[0], Qt::LeftButton); // chosen, never answered
    EXPECT_FALSE(bar.timer);

    // The close goes through the desktop helper by native window handle, not through Qt's close(),
    // so the dialog sees it as a close from its frame.
    ASSERT_TRUE(UtilsDesktop().requestClose(WindowHandle(trueFalse->winId())));
    // Polled, because the close request reaches the dialog only when the event loop runs.
    QTRY_VERIFY(bar.timer);
    EXPECT_EQ(QuestionExchange().dialogResult, RESPONSE_SKIP);
    stepAfterClose();
    // The Skipped column of the Answers row keyed 1001 holds -1 once the step has moved on.
    EXPECT_EQ(answerRow("Answers", 1001).value(QStringLiteral("Skipped")).toInt(), -1);
}

} // namespace
