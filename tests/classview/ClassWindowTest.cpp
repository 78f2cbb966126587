/*
 * Drives a shown or unshown ClassWindow over the fixture's class of six. The first test switches
 * views with ShowView, sets the Level, Goal, Test and Student combo boxes, clicks column heads,
 * and reads the cells back from the table's current model. The second test exports the shown view
 * as CSV and PDF and reads the written files, and checks that an xAPI export fails with a reason.
 * Both tests call OpenClass first and need it to succeed, because every view is built from the
 * class it read.
 */
#include "ClassFixture.h"

#include "shell/classview/ClassWindow.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace {

class ClassWindowTest : public ClassFixture {
protected:
    // Gives the display text of column c, top to bottom, from whatever model the table holds when
    // called. It therefore follows view switches and shows the order a sort leaves.
    QStringList column(ClassWindow& window, int c)
    {
        QStringList texts;
        const QAbstractItemModel* model = window.Table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts.append(model->index(r, c).data().toString());
        return texts;
    }
    void clickHeader(ClassWindow& window, int c)
    {
        // Clicks the middle of section c. sectionViewportPosition is relative to the header's
        // viewport, so the click still hits c when the table is scrolled sideways.
        QHeaderView* header = window.Table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    }
};

TEST_F(ClassWindowTest, ViewsSortWithTheClassRowsKeptBelowAndFiltersChooseWhatIsShown)
{
    ClassWindow window;
    window.show();
    ASSERT_TRUE(window.OpenClass(builder->databasePath(), members));
    EXPECT_FALSE(window.Reading->isVisible()) << "the progress goes once the class is read";
    EXPECT_EQ(window.Views->tabText(ClassWindow::UnreadView), QStringLiteral("Not Read (1)"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvantis Class - Spreadsheets"));

    // The matrix: a click on a column's head sorts by it.
    EXPECT_EQ(column(window, 1), QStringList({"Ann Ames", "Ben Bell", "Cat Cole", "Dan Dorn", "Eve Eng"}));
    clickHeader(window, 1);
    // The second click on the same head reverses the order, so Eve Eng leads.
    clickHeader(window, 1);
    EXPECT_EQ(column(window, 1).first(), QStringLiteral("Eve Eng"));
    // A heat map's cell sorts by its score, not by its text: none, 50, 66, 100, 100 (the
    // last two as the names had them).
    clickHeader(window, 2);
    EXPECT_EQ(column(window, 0), QStringList({"eve", "cat", "dan", "ben", "ann"}));
    EXPECT_EQ(column(window, 2)[1], QStringLiteral("\u25bc 50 (2/2 done, 1 skipped)")) << "below the passing score of 60";
    EXPECT_TRUE(window.Note->text().contains(QStringLiteral("below the student's passing score")));
    // Level index 2 with Goal index 2 shows the tasks of Formulas: the two name columns plus its
    // one task.
    window.Level->setCurrentIndex(2);
    window.Goal->setCurrentIndex(2);
    EXPECT_EQ(window.Table->model()->columnCount(), 3) << "Formulas has one task";
    EXPECT_EQ(window.Table->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Task 3 - Totals"));

    // Gains sorted as numbers either way; mean and spread stay at the bottom.
    window.ShowView(ClassWindow::GainsView);
    window.Goal->setCurrentIndex(0);
    // Eve, with no post-test score, sorts as the lowest value. Both footer rows stay last after
    // each click, whichever direction is chosen.
    clickHeader(window, 4);
    EXPECT_EQ(column(window, 4), QStringList({"", "50", "50", "100", "100", "75", "28.87"}));
    clickHeader(window, 4);
    EXPECT_EQ(column(window, 4), QStringList({"100", "100", "50", "50", "", "75", "28.87"}));
    EXPECT_EQ(column(window, 1).mid(5), QStringList({"Class mean", "Spread"}));

    window.ShowView(ClassWindow::ItemsView);
    // Test index 1 is the pretest. Question A was answered right by 3 of 4, giving 75; the two
    // blank cells are the whole-test rows.
    window.Test->setCurrentIndex(1);
    EXPECT_EQ(column(window, 5), QStringList({"75", "50", "33.33", "66.67", "", ""})) << "pretest facility";
    EXPECT_FALSE(window.Level->isEnabled());

    window.ShowView(ClassWindow::TimelineView);
    // Student index 1 is ben, who tested out and has two lab-check runs.
    window.Student->setCurrentIndex(1);
    EXPECT_EQ(column(window, 3), QStringList({"Tested out", "Lab checks not passed (2)", "Lab checks passed (2)", "Done"}));

    // Both verdicts are in sight at the window's first size.
    window.ShowView(ClassWindow::ConfidenceView);
    const int unsure = 4;
    ASSERT_EQ(window.Table->model()->headerData(unsure, Qt::Horizontal).toString(), QStringLiteral("When unsure"));
    EXPECT_LE(window.Table->columnViewportPosition(unsure) + window.Table->columnWidth(unsure),
              window.Table->viewport()->width());

    window.ShowView(ClassWindow::UnreadView);
    EXPECT_EQ(column(window, 0), QStringList({"fay"}));
}

// Each view exports what it shows; the matrix goes out one row per student and object.
TEST_F(ClassWindowTest, TheExportsWriteTheViewShown)
{
    ClassWindow window;
    // The window is never shown, so this test clicks nothing.
    ASSERT_TRUE(window.OpenClass(builder->databasePath(), members));
    // Level index 1 gives skills: 5 students times 2 skills makes 10 rows.
    window.Level->setCurrentIndex(1);
    QString reason;
    const QString csv = dir.file(QStringLiteral("matrix.csv"));
    ASSERT_TRUE(window.ExportTo(QStringLiteral("csv"), csv, reason)) << reason.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Each line keeps a trailing \r because the file ends lines with CRLF and the split is on \n
    // only. The extra entry in the count is the empty text after the last newline.
    EXPECT_EQ(lines[0], QByteArray("Student ID,Name,Level,Object ID,Object,Tasks,Done,Done %,Score,Tested out,Skipped\r"));
    EXPECT_EQ(lines[3], QByteArray("ben,Ben Bell,Skill,10,Typing,2,2,100,100,1,0\r"));
    EXPECT_EQ(lines.size(), 1 + 10 + 1);

    window.ShowView(ClassWindow::ConfidenceView);
    const QString pdf = dir.file(QStringLiteral("confidence.pdf"));
    ASSERT_TRUE(window.ExportTo(QStringLiteral("pdf"), pdf, reason)) << reason.toStdString();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
    EXPECT_FALSE(window.ExportTo(QStringLiteral("xapi"), dir.file(QStringLiteral("x.json")), reason))
        << "no centre address is set";
    EXPECT_TRUE(reason.contains(QStringLiteral("HomePage"))) << reason.toStdString();
}

} // namespace
