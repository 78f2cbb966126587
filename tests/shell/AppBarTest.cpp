/*
 * Tests the application bar's geometry, tutor mode, learning-file viewer, workshop menu and window
 * handling, and the splash dialog. Global twips-per-pixel is fixed at 15, so each twip value in
 * the expectations is a whole number of pixels. The fixture builds and shows a fresh bar for each
 * test, then hides its menu, destroys it and clears the debug flag afterwards. Helpers find tool
 * buttons and menu actions by object name and flatten the visible menu into one comparable string.
 * WatchedWindow records close events, which shows whether the bar closed a window through Qt's
 * close path or destroyed it directly.
 */
#include "shell/appbar/AppBar.h"

#include "core/Globals.h"
#include "shell/ShellWindows.h"
#include "shell/appbar/Splash.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include "shell/map/MapTree.h"
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks a button up by the object name "ToolButton" followed by its index, so AppBar's index
// constants must match the names the bar gives its buttons; returns null when none matches.
QToolButton* toolButton(AppBar& bar, int index)
{
    return bar.findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(index));
}

// The menu as a student sees it: visible items, "-" for separators, submenus in brackets.
QString visibleItems(const QMenu* menu)
{
    // Hidden actions are dropped together with their submenus, and submenus recurse; a result
    // looks like "&Help[&About],-,E&xit".
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << action->text() + QLatin1Char('[') + visibleItems(action->menu()) + QLatin1Char(']');
        else
            items << action->text();
    }
    return items.join(QLatin1Char(','));
}

// Returns null when no action under the workshop menu has that object name; callers use the result
// without checking.
QAction* menuItem(AppBar& bar, const char* name)
{
    return bar.WorkshopMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

class AppBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the bar is built, so conversions between twips and pixels divide by 15 in
        // every test.
        Globals().twipsPerPixelX = 15;
        Globals().twipsPerPixelY = 15;
        bar = std::make_unique<AppBar>();
        bar->show();
        // A fatal assertion here skips the test body; geometry and visibility checks only make
        // sense on an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    void TearDown() override
    {
        // A test may leave the workshop menu open; it is hidden before the bar that owns it is
        // destroyed.
        bar->WorkshopMenu()->hide();
        bar.reset();
        // debugMode is global and is switched on by the misuse test, so it is cleared after every
        // test.
        Globals().debugMode = false;
    }
    // Bottom edge in twips, used to check which edge stays put when the height changes.
    int bottom() const { return bar->Top() + bar->Height(); }

    std::unique_ptr<AppBar> bar;
};

TEST_F(AppBarTest, SetSizeKeepsTheBarOnTheScreenAndWideEnough)
{
    const int screenWidth = bar->ScreenWidth();
    const int usable = bar->UsableHeight();
    const int compact = bar->CompactHeight();
    struct Case {
        const char* what;
        int x, y, width, tutorHeight;
        int left, top, barWidth, keptTutorHeight;
    };
    // With 15 twips per pixel, 225 twips is the 15 pixels left on screen; a width of 1000 is
    // raised to 3000 (200 pixels); a tutor height of 300 becomes compact + 930, 62 pixels above
    // the compact height.
    const Case cases[] = {
        {"as asked", 1500, 1200, 6000, 6000, 1500, 1200, 6000, 6000},
        {"x beyond the screen leaves 15 pixels", screenWidth + 3000, 1200, 5010, 5250, screenWidth - 225, 1200, 5010, 5250},
        {"y below the panel leaves 15 pixels", 1500, usable + 600, 5010, 5250, 1500, usable - 225, 5010, 5250},
        {"too narrow", 1500, 1200, 1000, 5250, 1500, 1200, 3000, 5250},
        {"tutor height below the least", 1500, 1200, 5010, 300, 1500, 1200, 5010, compact + 930},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->SetSize(c.x, c.y, c.width, c.tutorHeight);
        EXPECT_EQ(bar->Left(), c.left);
        EXPECT_EQ(bar->Top(), c.top);
        EXPECT_EQ(bar->Width(), c.barWidth);
        // Outside tutor mode the requested tutor height is only stored, never applied to the bar.
        EXPECT_EQ(bar->Height(), compact) << "the compact bar is one button row high";
        EXPECT_EQ(bar->TutorHeight(), c.keptTutorHeight);
    }
}

TEST_F(AppBarTest, TutorModeGrowsUpwardsOnlyNearTheBottomAndComesBack)
{
    const int compact = bar->CompactHeight();
    for (const bool nearBottom : {true, false}) {
        SCOPED_TRACE(nearBottom ? "near the bottom" : "near the top");
        // Near the bottom the bar touches the usable area's lower edge, so it can only grow
        // upwards; at the top it grows downwards and keeps its top.
        const int top = nearBottom ? bar->UsableHeight() - compact : 0;
        bar->SetSize(1500, top, 5010, 5250);
        const int compactBottom = bottom();

        bar->TutorMode(true);
        EXPECT_EQ(bar->Height(), 5250);
        EXPECT_EQ(bar->GrownUpwards(), nearBottom);
        if (nearBottom)
            EXPECT_EQ(bottom(), compactBottom) << "grown upwards, the bottom edge stays";
        else
            EXPECT_EQ(bar->Top(), top);
        EXPECT_TRUE(bar->Map()->isVisible());
        // The help context follows the mode: 1078 in tutor mode, 1046 when compact.
        EXPECT_EQ(bar->HelpContextID(), 1078);

        bar->TutorMode(false);
        EXPECT_EQ(bar->Height(), compact);
        // In both placements, returning to compact brings the bottom edge back to where it
        // started.
        EXPECT_EQ(bottom(), compactBottom);
        EXPECT_FALSE(bar->GrownUpwards());
        EXPECT_FALSE(bar->Map()->isVisible());
        EXPECT_EQ(bar->HelpContextID(), 1046);
    }
}

TEST_F(AppBarTest, ResizingTheTutorBarIsRememberedButNotBelowTheLeast)
{
    bar->SetSize(1500, 0, 5010, 5250);
    bar->TutorMode(true);
    // resize takes pixels while Height reports twips, so 400 pixels must give at least 6000 twips,
    // and the new height becomes the remembered tutor height.
    bar->resize(bar->width(), 400);
    EXPECT_EQ(bar->TutorHeight(), bar->Height());
    EXPECT_GE(bar->Height(), 400 * 15);
    // Five pixels is below the least tutor height, so the bar is clamped to it.
    bar->resize(bar->width(), 5);
    EXPECT_EQ(bar->Height(), bar->MinimumTutorHeight());
    bar->TutorMode(false);
    // Resizing the compact bar changes nothing, and the clamped tutor height stays stored until
    // tutor mode is entered again.
    bar->resize(bar->width(), 300);
    EXPECT_EQ(bar->Height(), bar->CompactHeight()) << "the compact bar keeps its height";
    EXPECT_EQ(bar->TutorHeight(), bar->MinimumTutorHeight());
    bar->TutorMode(true);
    EXPECT_EQ(bar->Height(), bar->MinimumTutorHeight());
}

TEST_F(AppBarTest, MarkAsDoneIsOnlyEnabledWhileALearningFileShows)
{
    TempDir dir;
    const QString learning = dir.file(QStringLiteral("learn.htm"));
    {
        QFile file(learning);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>Entering numbers</h1><p>Type 42 into cell A1.</p></body></html>");
    }
    QToolButton* done = toolButton(*bar, AppBar::DoneButton);
    // Compares cache keys, so the button's icon must share its data with the icon DonePicture
    // returns, not merely look the same.
    auto showsPicture = [&](bool enabled) { return done->icon().cacheKey() == bar->DonePicture(enabled).cacheKey(); };

    EXPECT_FALSE(done->isEnabled());
    EXPECT_TRUE(showsPicture(false));
    bar->TutorMode(true);
    EXPECT_FALSE(done->isEnabled());
    EXPECT_TRUE(showsPicture(false));
    EXPECT_TRUE(done->isVisible());

    // An empty path and a missing file both fail and leave the done button off and the tree
    // showing.
    EXPECT_FALSE(bar->ShowLab(QString()));
    EXPECT_FALSE(bar->ShowLab(dir.file(QStringLiteral("missing.htm"))));
    EXPECT_FALSE(done->isEnabled());
    EXPECT_TRUE(bar->Map()->isVisible()) << "a file that cannot be shown leaves the tree";

    ASSERT_TRUE(bar->ShowLab(learning));
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(showsPicture(true));
    EXPECT_FALSE(bar->Map()->isVisible());
    // The viewer is found by its object name; HideLab removes it, as the later null checks show.
    auto* viewer = bar->findChild<QTextBrowser*>(QStringLiteral("LearningFile"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Type 42 into cell A1.")));

    bar->HideLab();
    EXPECT_FALSE(done->isEnabled());
    EXPECT_TRUE(showsPicture(false));
    EXPECT_TRUE(bar->Map()->isVisible());
    EXPECT_EQ(bar->findChild<QTextBrowser*>(QStringLiteral("LearningFile")), nullptr);

    ASSERT_TRUE(bar->ShowLab(learning));
    // Leaving tutor mode with a learning file open both disables the done button and removes the
    // viewer.
    bar->TutorMode(false);
    EXPECT_FALSE(done->isEnabled()) << "leaving tutor mode closes the learning file";
    EXPECT_EQ(bar->findChild<QTextBrowser*>(QStringLiteral("LearningFile")), nullptr);
}

TEST_F(AppBarTest, TheLearningFileReadsNothingFromTheNetwork)
{
    TempDir dir;
    // The picture is saved beside the learning file, so the relative src "local.png" resolves
    // while the http image does not.
    QImage(4, 4, QImage::Format_RGB32).save(dir.file(QStringLiteral("local.png")));
    const QString learning = dir.file(QStringLiteral("learn.htm"));
    {
        QFile file(learning);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<p><img src=\"local.png\"><img src=\"http://example.invalid/x.png\">"
                   "<a href=\"http://example.invalid/\">away</a></p>");
    }
    bar->TutorMode(true);
    ASSERT_TRUE(bar->ShowLab(learning));
    auto* viewer = bar->findChild<QTextBrowser*>(QStringLiteral("LearningFile"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("local.png"))).isValid());
    EXPECT_FALSE(viewer->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.invalid/x.png"))).isValid());
    // Following a web link must leave the viewer on the learning file.
    viewer->setSource(QUrl(QStringLiteral("http://example.invalid/")));
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(learning)) << "a web link leads nowhere";
}

TEST_F(AppBarTest, DebugMessagesForAMisuse)
{
    ScriptedScreen screen;
    // With debug mode on, each misuse below is reported as a message on the scripted screen;
    // verify fails if either expected message did not appear.
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Unknown Toolbar button: 7"))
        .expectMessage(QStringLiteral("Shouldn't be showing help when not in tutor mode."));
    bar->ToolButtonClick(7);
    // ShowLab outside tutor mode fails and produces the second message.
    EXPECT_FALSE(bar->ShowLab(QStringLiteral("/tmp/learn.htm")));
    screen.verify();
}

TEST_F(AppBarTest, TheWorkshopMenuFollowsMultiUserModeAndTutorMode)
{
    // %1 takes the roster and login items, which are visible only in multi-user mode, after a
    // separator.
    const QString common = QStringLiteral(
        "&Course[&Browse Course...,&Syllabus...,&Reset...,-,Show &Lab Solution],&Student[&Preferences...,Progress &Report...%1],"
        "&Help[&Help Topics...,&Tutorials[&Learning Strategy,&Operational Brush Up,&Using the Roadmap,&Performing Labs],-,&About],"
        "-,&Minimize All,E&xit");
    for (const bool multiUser : {false, true}) {
        SCOPED_TRACE(multiUser ? "multi-user" : "single user");
        bar->SetMultiUser(multiUser);
        EXPECT_EQ(visibleItems(bar->WorkshopMenu()),
                  common.arg(multiUser ? QStringLiteral(",-,&Student Roster...,&Login Student...") : QString()));
    }

    // Show Lab Solution is enabled only while the bar is in tutor mode.
    QAction* solution = menuItem(*bar, "MenuLabSolution");
    EXPECT_FALSE(solution->isEnabled()) << "compact bar";
    bar->TutorMode(true);
    EXPECT_TRUE(solution->isEnabled());
    bar->TutorMode(false);
    EXPECT_FALSE(solution->isEnabled());
}

TEST_F(AppBarTest, AMenuItemWithoutItsWindowIsDisabledUntilItHasOne)
{
    QAction* help = menuItem(*bar, "MenuHelpTopics");
    EXPECT_TRUE(help->isEnabled()) << "the workshop's help has its window";
    // An empty routine disables the item, a callable enables it and runs on trigger, and clearing
    // it again disables the item.
    bar->SetMenuRoutine(AppBar::MenuItem::HelpTopics, {});
    EXPECT_FALSE(help->isEnabled());
    int opened = 0;
    bar->SetMenuRoutine(AppBar::MenuItem::HelpTopics, [&] { ++opened; });
    EXPECT_TRUE(help->isEnabled());
    help->trigger();
    EXPECT_EQ(opened, 1);
    bar->SetMenuRoutine(AppBar::MenuItem::HelpTopics, {});
    EXPECT_FALSE(help->isEnabled());
}

TEST_F(AppBarTest, TheMenuOpensFromTheKeyboard)
{
    // The button can only take keyboard focus in the active window.
    QApplication::setActiveWindow(bar.get());
    QToolButton* menuButton = toolButton(*bar, AppBar::MenuButton);
    menuButton->setFocus();
    EXPECT_TRUE(menuButton->hasFocus());
    EXPECT_EQ(menuButton->accessibleName(), QStringLiteral("Workshop Menu"));
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("Workshop Menu"));

    QTest::keyClick(menuButton, Qt::Key_Space);
    QTRY_VERIFY(bar->WorkshopMenu()->isVisible());
    // Below the button, at the bar's left edge.
    const QPoint below = bar->mapToGlobal(QPoint(0, menuButton->height()));
    EXPECT_EQ(bar->WorkshopMenu()->pos(), below);
    QTest::keyClick(bar->WorkshopMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!bar->WorkshopMenu()->isVisible());

    // Near the screen's bottom it opens beside the button instead.
    bar->SetSize(1500, bar->UsableHeight() - bar->CompactHeight(), 5010, 5250);
    bar->ShowWorkshopMenu();
    QTRY_VERIFY(bar->WorkshopMenu()->isVisible());
    // Opened beside the button, the menu's left edge is the button's right edge, and its bottom
    // stays inside the screen's available area.
    EXPECT_EQ(bar->WorkshopMenu()->x(), bar->mapToGlobal(QPoint(menuButton->width(), 0)).x());
    EXPECT_LE(bar->WorkshopMenu()->geometry().bottom(), bar->screen()->availableGeometry().bottom());
    bar->WorkshopMenu()->hide();

    // Tab walks the buttons in their order.
    QWidget* next = menuButton->nextInFocusChain();
    // Hidden buttons sit in the focus chain too and are skipped, so the first visible widget after
    // the menu button must be Start.
    while (next && !next->isVisible())
        next = next->nextInFocusChain();
    EXPECT_EQ(next, toolButton(*bar, AppBar::StartButton));
}

TEST_F(AppBarTest, TopMostChangesTheStackingOnlyWhenItChanges)
{
    bar->SetSize(1500, 1200, 5010, 5250);
    // Changing window flags on a shown QWidget hides it, so the test checks that the bar is still
    // visible and has not moved.
    const QRect before = bar->frameGeometry();
    bar->TopMost(true);
    EXPECT_TRUE(bar->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->frameGeometry(), before);
    bar->TopMost(false);
    EXPECT_FALSE(bar->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(bar->frameGeometry(), before);
}

// A window of the program that notices whether it was closed the student's way.
class WatchedWindow final : public QWidget {
public:
    // With no list given, only closeEventSeen records the close.
    explicit WatchedWindow(QStringList* closed = nullptr, QString name = {})
        : m_closed(closed)
        , m_name(std::move(name))
    {
    }
    bool closeEventSeen = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        closeEventSeen = true;
        // Names are appended in closing order, which the close-down test compares.
        if (m_closed)
            m_closed->append(m_name);
        QWidget::closeEvent(event);
    }

private:
    QStringList* m_closed;
    QString m_name;
};

TEST_F(AppBarTest, TheTutorsWindowsAreFoundAndClosedWithoutTheirCloseEvent)
{
    // Created without an owner because CloseWindow deletes it; the QPointer below shows when that
    // happens.
    auto* window = new WatchedWindow;
    // The handle is what the bar looks windows up by; it exists only while the window is shown.
    const quint32 handle = ShellWindowHandle(window);
    EXPECT_FALSE(bar->WindowExists(handle)) << "not shown yet";
    window->show();
    EXPECT_TRUE(bar->WindowExists(handle));
    // An offset handle stands for one that no window has.
    EXPECT_FALSE(bar->WindowExists(handle + 1000));

    QPointer<WatchedWindow> watch(window);
    bar->CloseWindow(handle);
    EXPECT_FALSE(bar->WindowExists(handle));
    // The bar destroys the window without sending a close event, and deletion is deferred, so QTRY
    // waits for the pointer to clear.
    EXPECT_FALSE(window->closeEventSeen);
    QTRY_VERIFY(watch.isNull());
    bar->CloseWindow(handle); // gone: nothing happens
}

TEST_F(AppBarTest, ClosingDownClosesTheOtherWindowsLastOpenedFirst)
{
    QStringList closed;
    std::vector<std::unique_ptr<WatchedWindow>> windows;
    for (const char* name : {"roadmap", "syllabus", "report"}) {
        windows.push_back(std::make_unique<WatchedWindow>(&closed, QString::fromLatin1(name)));
        windows.back()->show();
    }
    // Hiding and showing roadmap again makes it the most recently opened, so it closes first,
    // followed by report and then syllabus.
    windows[0]->hide();
    windows[0]->show(); // shown again: now the last opened
    bar->CloseOtherWindows();
    EXPECT_EQ(closed, QStringList({QStringLiteral("roadmap"), QStringLiteral("report"), QStringLiteral("syllabus")}));
    // The bar itself is not among the windows closed.
    EXPECT_TRUE(bar->isVisible());
}

TEST(Splash, ShowsTheCoursePictureWhenTheCourseHasOne)
{
    TempDir dir;
    const QString withPicture = dir.file(QStringLiteral("with"));
    QDir().mkpath(withPicture);
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The name is found whatever its letter case.
    ASSERT_TRUE(picture.save(withPicture + QStringLiteral("/Splash.BMP"), "BMP"));
    const QString without = dir.file(QStringLiteral("without"));
    QDir().mkpath(without);

    struct Case {
        QString courseDir;
        bool about;
        bool coursePicture;
        QSize size;
    };
    // Size of the built-in picture, expected whenever the course has no picture of its own.
    const QSize designed = Splash::WorkshopPicture().size();
    // A course folder with a picture and no About box sizes the dialog to 200×120 and hides OK; an
    // empty folder or an empty path gives the About box at the built-in size with OK visible.
    for (const Case& c : {Case{withPicture, false, true, QSize(200, 120)}, Case{without, true, false, designed},
                          Case{QString(), true, false, designed}}) {
        SCOPED_TRACE(c.courseDir.toStdString());
        Splash splash(c.courseDir, c.about);
        EXPECT_EQ(splash.CoursePicture(), c.coursePicture);
        EXPECT_EQ(splash.size(), c.size);
        auto* ok = splash.findChild<QPushButton*>(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        // isVisibleTo is used because the splash itself is never shown.
        EXPECT_EQ(ok->isVisibleTo(&splash), c.about);
        // In every case the OK button must lie wholly inside the dialog.
        EXPECT_TRUE(splash.rect().contains(ok->geometry()));
    }
}

} // namespace
