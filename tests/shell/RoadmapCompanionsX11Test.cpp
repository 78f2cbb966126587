/*
 * Drives the roadmap's legend button and workbook opener against the separate legend and document
 * viewer programs, and finds their top-level windows by class and title on the X display. The
 * first test follows the button's checked state as the legend is opened, closed from outside,
 * toggled, and left open while the roadmap is destroyed. A second LegendClient reads the legend's
 * visibility independently of the roadmap. The second test writes a guide page into the labs
 * directory and opens one workbook without a learning file and one with it.
 */
#include "ShellCourseFixture.h"

#include "core/Globals.h"
#include "core/desktop/DesktopWindows.h"
#include "shell/help/LegendClient.h"
#include "shell/map/MapUtils.h"
#include "shell/roadmap/Roadmap.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QToolButton>

namespace {

// The roadmap against the real legend and help viewer programs, on a private X display
// and session bus (the shell_x11 test).
class RoadmapCompanionsX11Test : public ShellCourseFixture {
protected:
    void SetUp() override
    {
        // Either requirement missing fails the test before the base fixture builds its course.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !QDBusConnection::sessionBus().isConnected())
            GTEST_FAIL() << "needs an X display and a session bus (run through shell_x11)";
        ShellCourseFixture::SetUp();
        // The legend program built beside this test, not the fixture's empty program directory.
        Globals().programDir = QCoreApplication::applicationDirPath();
    }
    static QList<WindowHandle> legendWindows()
    {
        // The legend must end up with exactly one such window; the tests poll this list until it
        // has one.
        return UtilsFindWindows(QStringLiteral("CVLegend"), QStringLiteral("Symbol Legend"));
    }
};

TEST_F(RoadmapCompanionsX11Test, TheButtonShowsTheLegendAndReleasesWhenTheStudentClosesIt)
{
    login();
    auto roadmap = std::make_unique<Roadmap>(Roadmap::Browse, nullptr);
    ASSERT_TRUE(roadmap->SetUp());
    roadmap->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(roadmap.get()));
    auto* button = roadmap->findChild<QToolButton*>(QStringLiteral("LegendButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());

    button->click();
    ASSERT_TRUE(button->isChecked());
    LegendClient observer;
    // Create succeeds only once the button has started the legend program, so the observer can
    // then report on that program's window.
    ASSERT_TRUE(observer.Create()) << "the button started the legend program";
    EXPECT_TRUE(observer.Visible());
    // The other process maps its window in its own time, so the count is polled for up to 8
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(legendWindows().size(), 1, 8000);

    // Closed by hand, the legend releases the button.
    UtilsDesktop().requestClose(legendWindows().first());
    // The release travels back from the other program, so the button's unchecking is polled rather
    // than checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 8000);
    EXPECT_FALSE(observer.Visible());

    button->click();
    EXPECT_TRUE(observer.Visible());
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(observer.Visible());

    // A legend shown when the roadmap closes goes with it.
    button->click();
    EXPECT_TRUE(observer.Visible());
    roadmap.reset();
    // Destroying the roadmap hides the legend window; the hiding happens in the other process,
    // hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!observer.Visible(), 8000);
}

TEST_F(RoadmapCompanionsX11Test, AWorkbookOpensInTheViewerProgramAndAnEmptyFileOpensNothing)
{
    login();
    {
        QFile file(QDir(Globals().labsDir).filePath(QStringLiteral("guide.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Guide to cells</title></head><body><h1>Cells</h1></body></html>");
    }
    MapOpenWorkbook(task(101)); // no learning file
    // With no learning file nothing is launched, so no document window of that class exists.
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("MS_WINDOC"), QString()).isEmpty());

    MapOpenWorkbook(course().AllWorkbooks.value(900));
    const QList<WindowHandle> windows = UtilsFindWindows(QStringLiteral("MS_WINDOC"), QString());
    // The launch returns only after the document window exists, so the window is counted without
    // polling.
    ASSERT_EQ(windows.size(), 1) << "the launch waits for the document window";
    EXPECT_TRUE(UtilsDesktop().windowTitle(windows[0]).startsWith(QStringLiteral("Guide to cells")));
    UtilsDesktop().requestClose(windows[0]);
    // The viewer closes asynchronously, so its window's existence is polled until it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!UtilsDesktop().exists(windows[0]), 8000);
}

} // namespace
