#include "shell/appbar/AppBar.h"
#include "shell/appbar/NoticeWindow.h"

#include "core/Globals.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals().twipsPerPixelX = 15;
        Globals().twipsPerPixelY = 15;
        bar = std::make_unique<AppBar>();
        bar->SetSize(3000, 3000, 5010, 5250);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    std::unique_ptr<AppBar> bar;
};

// A slow reader has time for it: longer texts stay longer, none goes before eight
// seconds, and the student may close it with a click before that.
TEST_F(NoticeTest, StaysForAReadingTimeThatGrowsWithTheText)
{
    const QString shortText = QStringLiteral("Well done: your work passed this lab's check.");
    const QString longText = QStringLiteral("Well done: your work passed all 12 checks of this lab. The next part of the task "
                                            "is a short test on what you have just done in the lab.");
    EXPECT_GE(NoticeWindow::ReadingTime(shortText), 8000);
    EXPECT_GT(NoticeWindow::ReadingTime(longText), NoticeWindow::ReadingTime(shortText) + 3000);

    bar->ShowNotice(shortText);
    NoticeWindow* notice = bar->Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), shortText);
    EXPECT_GE(notice->Timer()->remainingTime(), 7500);
    EXPECT_LE(notice->frameGeometry().bottom(), bar->frameGeometry().top()) << "above the bar";

    // A new notice replaces the old one and starts its own reading time.
    bar->ShowNotice(longText);
    EXPECT_EQ(notice->text(), longText);
    EXPECT_GT(notice->Timer()->remainingTime(), NoticeWindow::ReadingTime(shortText));
    EXPECT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->window() == notice);

    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(notice->Timer()->isActive());
}

// Screen readers speak an alert when it shows, wherever the focus is; its name is the text.
TEST_F(NoticeTest, IsAnAlertNamedByItsText)
{
    bar->ShowNotice(QStringLiteral("Well done: your work passed this lab's check."));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar->Notice());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Well done: your work passed this lab's check."));
}

} // namespace
