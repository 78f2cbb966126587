/*
 * Checks the bar's placement and stacking on an X display with a window manager, and fails at once
 * on any other platform. One test places the bar at the bottom-right before showing it and expects
 * it to stay there once the window manager adds its frame. The other switches TopMost on and off
 * through the desktop layer's topmost query and expects the frame not to move.
 */
#include "shell/appbar/AppBar.h"

#include "core/Globals.h"
#include "core/desktop/DesktopWindows.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

// The bar on a real X display with a window manager (the shell_x11 test): the frame
// the window manager adds and the stacking it is asked for.
class AppBarX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_FAIL() << "needs an X display (run through shell_x11)";
        bar = std::make_unique<AppBar>();
    }
    std::unique_ptr<AppBar> bar;
};

TEST_F(AppBarX11Test, PlacedAtTheBottomRightBeforeItIsShownItStaysThereFramed)
{
    // The left edge is the screen width minus the bar's width and the top is the usable height
    // minus the compact height, so the bar touches both edges.
    bar->SetSize(bar->ScreenWidth() - 5010, bar->UsableHeight() - bar->CompactHeight(), 5010, 5250);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    const int tpp = Globals().twipsPerPixelY;
    // The window manager adds its frame asynchronously, so QTRY waits for it.
    QTRY_VERIFY(bar->frameGeometry().height() > bar->height()); // framed, with a caption
    QTRY_COMPARE(bar->Top() + bar->Height(), bar->UsableHeight());
    EXPECT_EQ(bar->Left() + bar->Width(), bar->ScreenWidth());
    // With 15 twips per pixel this is 465 / 15 + 1 = 32 pixels.
    EXPECT_EQ(bar->height(), 465 / tpp + 1) << "the client area is one button row";
}

TEST_F(AppBarX11Test, TopMostAsksTheWindowManagerWithoutMovingTheBar)
{
    bar->SetSize(3000, 3000, 5010, 5250);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // The short wait lets the window manager finish placing the bar before the reference geometry
    // is taken.
    QTest::qWait(200);
    const QRect before = bar->frameGeometry();
    const WindowHandle window = WindowHandle(bar->winId());
    EXPECT_FALSE(UtilsDesktop().isTopmost(window));
    bar->TopMost(true);
    QTRY_VERIFY(UtilsDesktop().isTopmost(window));
    bar->TopMost(false);
    QTRY_VERIFY(!UtilsDesktop().isTopmost(window));
    EXPECT_EQ(bar->frameGeometry(), before);
    EXPECT_TRUE(bar->isVisible());
}
