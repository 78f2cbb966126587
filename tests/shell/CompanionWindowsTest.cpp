/*
 * Checks two help windows through what they expose. The legend lists symbol meanings for each
 * roadmap mode, and the tutorial window pages through HTML files it finds on disk. Each legend
 * case sets a mode and compares which optional meanings appear. The tutorial tests write numbered
 * page files into a temporary directory and load them with TutorialPages. They then drive the
 * Back, Next and Close buttons and the ReadAloud check box, counting the speak and hush signals
 * with QSignalSpy.
 */
#include "shell/help/LegendWindow.h"
#include "shell/help/TutorialWindow.h"

#include "support/TempDir.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(LegendWindow, ListsTheSymbolsOfTheRoadmapMode)
{
    // One row per mode, saying which optional meanings must be listed for it.
    struct Case {
        int mode;
        bool workbook, labfile;
        QString boxes; // the heading of the check-box rows, "" for none
    };
    const Case cases[] = {
        {1, true, false, QString()},
        {2, false, false, QStringLiteral("Syllabus")},
        {3, false, false, QString()},
        {4, false, true, QStringLiteral("Reset")},
        {7, true, false, QString()}, // an unknown mode shows the course's legend
    };
    LegendWindow legend;
    for (const Case& c : cases) {
        legend.setMode(c.mode);
        const QStringList meanings = legend.meanings();
        // Mode 7 is unknown, so the window is expected to report mode 1 and show that mode's rows.
        EXPECT_EQ(legend.mode(), c.mode == 7 ? 1 : c.mode);
        // These two meanings are expected in every mode, whatever the case row says.
        EXPECT_TRUE(meanings.contains(QStringLiteral("Done with a passing score"))) << c.mode;
        EXPECT_TRUE(meanings.contains(QStringLiteral("Skipped"))) << c.mode;
        EXPECT_EQ(meanings.contains(QStringLiteral("A workbook (double-click to open it)")), c.workbook) << c.mode;
        EXPECT_EQ(meanings.contains(QStringLiteral("A lab file of a task")), c.labfile) << c.mode;
        // The two check-box headings exclude each other; an empty `boxes` means both must be
        // absent.
        EXPECT_EQ(meanings.contains(QStringLiteral("Syllabus")), c.boxes == QStringLiteral("Syllabus")) << c.mode;
        EXPECT_EQ(meanings.contains(QStringLiteral("Reset")), c.boxes == QStringLiteral("Reset")) << c.mode;
    }
    // Refilling replaces the rows rather than adding to them.
    legend.setMode(2);
    // Filling twice with the same mode must give the same count, so rows left over from the last
    // fill would show up here.
    const int rows = legend.meanings().size();
    legend.setMode(2);
    EXPECT_EQ(legend.meanings().size(), rows);
}

TEST(TutorialWindow, WalksThroughItsPagesWithBackAndNext)
{
    TempDir dir;
    // Page files are named "<tutorial id>-<page>.html", counted from 1.
    for (int n = 1; n <= 3; ++n)
        dir.write(QStringLiteral("5003-%1.html").arg(n), QStringLiteral("<p>Page %1</p>").arg(n).toUtf8());
    // Page 4 is missing, so page 5 must not be counted: the pages stop at the first gap.
    dir.write(QStringLiteral("5003-5.html"), "<p>after a gap: not a page</p>");
    dir.write(QStringLiteral("5002-1.html"), "<p>another tutorial</p>");
    // Only 5003-1 to 5003-3 should be found; the 5002 file belongs to another tutorial.
    const QStringList pages = TutorialWindow::TutorialPages(dir.path(), 5003);
    ASSERT_EQ(pages.size(), 3);
    // A tutorial id without files gives an empty list, not an error.
    EXPECT_TRUE(TutorialWindow::TutorialPages(dir.path(), 5004).isEmpty());
    EXPECT_EQ(TutorialWindow::TutorialTitle(5003), QStringLiteral("Using the Roadmap"));
    EXPECT_TRUE(TutorialWindow::TutorialTitle(5005).isEmpty());

    TutorialWindow window(TutorialWindow::TutorialTitle(5003), pages);
    // The spy is attached after construction, so it counts only the speech caused by the clicks
    // below.
    QSignalSpy spoken(&window, &TutorialWindow::speak);
    // Finds a button by its exact text, mnemonic ampersand included. It returns null and records a
    // failure when none matches, so the ASSERT below stops the test.
    auto button = [&](const QString& text) {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return static_cast<QPushButton*>(nullptr);
    };
    QPushButton* back = button(QStringLiteral("< &Back"));
    QPushButton* next = button(QStringLiteral("&Next >"));
    QPushButton* close = button(QStringLiteral("&Close"));
    ASSERT_TRUE(back && next && close);

    // pageText gives the page's plain text without its markup.
    EXPECT_EQ(window.pageText(), QStringLiteral("Page 1"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isDefault());
    next->click();
    next->click();
    // Pages count from 0, so after two clicks on Next the third and last page is shown.
    EXPECT_EQ(window.page(), 2);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(close->isDefault()) << "Enter closes the last page";
    back->click();
    EXPECT_EQ(window.pageText(), QStringLiteral("Page 2"));
    EXPECT_TRUE(next->isDefault());
    // One speak per click: two Next and one Back.
    ASSERT_EQ(spoken.size(), 3);
    EXPECT_EQ(spoken.last().at(0).toString(), QStringLiteral("Page 2"));
}

TEST(TutorialWindow, KeepsQuietWhenTheStudentMutesIt)
{
    TempDir dir;
    for (int n = 1; n <= 2; ++n)
        dir.write(QStringLiteral("5001-%1.html").arg(n), QStringLiteral("<p>Page %1</p>").arg(n).toUtf8());
    const QStringList pages = TutorialWindow::TutorialPages(dir.path(), 5001);
    TutorialWindow window(QStringLiteral("Learning Strategy"), pages);
    // Reading aloud is on when the window opens.
    EXPECT_TRUE(window.readAloud());
    QSignalSpy spoken(&window, &TutorialWindow::speak);
    QSignalSpy hushed(&window, &TutorialWindow::hush);
    auto* mute = window.findChild<QCheckBox*>(QStringLiteral("ReadAloud"));
    ASSERT_NE(mute, nullptr);
    // Unchecking the box mutes the window and emits hush once.
    mute->click();
    EXPECT_EQ(hushed.size(), 1);
    // Page index 1 is the second page; turning to it while muted must say nothing.
    window.showPage(1);
    EXPECT_TRUE(spoken.isEmpty()) << "muted";
    // Unmuting reads the page already on screen at once, without waiting for a page turn.
    mute->click();
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken.last().at(0).toString(), QStringLiteral("Page 2")) << "the page shown, at once";
}

} // namespace
