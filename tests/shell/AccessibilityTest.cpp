/*
 * Checks the shell's accessibility behaviour. It covers F1 help topics routed through HelpKey,
 * tool tips shown while another window is active, text and icon contrast in the plain and a dark
 * palette, layout under text 1.5 times larger, and ThemeColours::ReadableOn finding a legible
 * shade. SetUp fixes 15 twips per pixel and saves the application palette. TearDown hides any tool
 * tip and restores that palette, so a test that changes the palette does not affect the next.
 */
#include "core/Globals.h"
#include "shell/ThemeColours.h"
#include "shell/appbar/AppBar.h"
#include "shell/help/HelpKey.h"
#include "shell/map/MapTree.h"
#include "shell/roadmap/Roadmap.h"
#include "support/Themes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 15 twips per pixel is the 96-dpi scale: 1440 twips per inch divided by 96 pixels.
        Globals().twipsPerPixelX = 15;
        Globals().twipsPerPixelY = 15;
        plainPalette = QApplication::palette();
    }
    void TearDown() override
    {
        QToolTip::hideText();
        QApplication::setPalette(plainPalette);
    }
    QPalette plainPalette;
};

TEST_F(AccessibilityTest, F1OpensTheGuideAtTheTopicOfWhereTheStudentIs)
{
    std::vector<int> opened;
    // Installed on the application, the filter sees key presses aimed at any widget and reports
    // each topic through the callback.
    HelpKey helpKey([&opened](int topic) { opened.push_back(topic); });
    qApp->installEventFilter(&helpKey);

    QDialog roadmap;
    roadmap.setProperty("helpContext", 1120);
    auto* name = new QLineEdit(&roadmap);
    auto* preskills = new QPushButton(QStringLiteral("&Preskills..."), &roadmap);
    preskills->setProperty("helpContext", 1122);
    QDialog asked(&roadmap); // a dialog of its own, without a topic, opened from the roadmap
    auto* askedField = new QLineEdit(&asked);
    QDialog plain;
    auto* plainField = new QLineEdit(&plain);

    const struct {
        QWidget* focus;
        int topic;
    } cases[] = {{name, 1120}, {preskills, 1122}, {askedField, 1120}, {plainField, 0}, {&roadmap, 1120}};
    for (const auto& c : cases) {
        const size_t before = opened.size();
        QTest::keyClick(c.focus, Qt::Key_F1);
        // Each F1 must open exactly one topic, so the count rises by one per case.
        ASSERT_EQ(opened.size(), before + 1) << c.topic;
        EXPECT_EQ(opened.back(), c.topic);
    }
    // Only F1 itself: with a modifier it is some other command.
    QTest::keyClick(name, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(name, Qt::Key_F2);
    // Shift+F1 and F2 opened nothing, so the count still equals the five cases.
    EXPECT_EQ(opened.size(), std::size(cases));
    // helpKey is local, so it must be removed before it goes out of scope.
    qApp->removeEventFilter(&helpKey);
}

TEST_F(AccessibilityTest, TheBarsAndTheRoadmapsToolsNameThemselvesWhileAnotherProgramIsActive)
{
    AppBar bar;
    Roadmap roadmap(Roadmap::Browse, nullptr);
    QWidget lab; // the program the student works in
    lab.resize(200, 100);
    // All three windows are shown and exposed first, since a tool tip appears only over a visible
    // window.
    for (QWidget* window : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(&roadmap), &lab}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    for (const char* toolName : {"ToolButton1", "LegendButton", "InfoButton"}) {
        auto* tool = bar.findChild<QToolButton*>(QLatin1String(toolName));
        // Each tool is looked for in the bar first, then in the roadmap.
        if (!tool)
            tool = roadmap.findChild<QToolButton*>(QLatin1String(toolName));
        ASSERT_NE(tool, nullptr) << toolName;
        ASSERT_FALSE(tool->toolTip().isEmpty()) << toolName;
        // The student's window is made active before every hover, so each tip must appear over an
        // inactive window.
        QApplication::setActiveWindow(&lab);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&lab));
        QWidget* window = tool->window();
        // Moves the pointer to the tool's centre, in the coordinates of the tool's own top-level
        // window.
        QTest::mouseMove(window->windowHandle(), tool->mapTo(window, tool->rect().center()));
        EXPECT_TRUE(QTest::qWaitFor([tool] { return QToolTip::isVisible() && QToolTip::text() == tool->toolTip(); }, 3000))
            << toolName;
        QToolTip::hideText();
        // Moving away to the lab window lets the next hover start as a fresh entry.
        QTest::mouseMove(lab.windowHandle(), QPoint(5, 5));
    }
}

TEST_F(AccessibilityTest, TheBarsCaptionsAndNamesCanBeReadInTheDefaultAndADarkTheme)
{
    // A new bar is made for each palette, so it picks up the palette set just before.
    for (const QPalette& palette : {plainPalette, DarkPalette()}) {
        QApplication::setPalette(palette);
        AppBar bar;
        const QColor ground = bar.palette().color(QPalette::Window);
        EXPECT_EQ(ground, palette.color(QPalette::Window)) << "the bar takes the desktop's colour";
        for (const char* name : {"Label1", "StudentLabel", "AppSyllabus", "AppStudent"}) {
            auto* label = bar.findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GE(ThemeColours::Contrast(label->palette().color(QPalette::WindowText), ground), ThemeColours::kTextContrast)
                << name << " on " << ground.name().toStdString();
        }
        // The menu's picture is its only label on the screen: its lines stand out from
        // the button as a graphic must (3:1).
        const QColor button = bar.palette().color(QPalette::Button);
        // Only fully opaque pixels count, so anti-aliased edges do not skew the result; starting
        // at 1.0, the lowest ratio, a blank icon fails the 3.0 check.
        const QImage menu = bar.findChild<QToolButton*>(QStringLiteral("ToolButton0"))->icon().pixmap(24, 24).toImage();
        double strongest = 1.0;
        for (int y = 0; y < menu.height(); ++y)
            for (int x = 0; x < menu.width(); ++x)
                if (qAlpha(menu.pixel(x, y)) == 255)
                    strongest = std::max(strongest, ThemeColours::Contrast(QColor(menu.pixel(x, y)), button));
        EXPECT_GE(strongest, 3.0) << "the menu's lines on " << button.name().toStdString();
    }
}

// With the desktop's text half as large again, nothing of the bar is cut and the
// tree's pictures grow with the names beside them.
TEST_F(AccessibilityTest, LargeTextIsNotCutInTheBarAndTheTreesPicturesGrow)
{
    const QFont plainFont = QApplication::font();
    int plainPicture = 0;
    // Order matters: the 1.0 pass records the icon size that the 1.5 pass must exceed.
    for (qreal scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = plainFont;
        font.setPointSizeF(plainFont.pointSizeF() * scale);
        QApplication::setFont(font);
        {
            AppBar bar;
            bar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
            bar.SetSize(1500, 1500, 5010, 5250);
            for (const char* name : {"Label1", "StudentLabel", "AppSyllabus", "AppStudent"}) {
                auto* label = bar.findChild<QLabel*>(QLatin1String(name));
                // The label's top-left is mapped into bar coordinates, so its bottom can be
                // compared with the bar's own.
                const QRect place(label->mapTo(&bar, QPoint(0, 0)), label->size());
                EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
                EXPECT_LE(place.bottom(), bar.rect().bottom()) << name << " runs out of the bar";
                EXPECT_LE(label->geometry().bottom(), label->parentWidget()->rect().bottom()) << name << " runs out of its frame";
            }
            auto* tree = bar.findChild<MapTree*>();
            ASSERT_NE(tree, nullptr);
            const int picture = tree->iconSize().height();
            // The state icon must be at least as tall as the font's ascent.
            EXPECT_GE(picture, tree->fontMetrics().ascent()) << "the state pictures are smaller than the letters";
            if (scale == 1.0)
                plainPicture = picture;
            else
                EXPECT_GT(picture, plainPicture);
            // The box of a node is hit where its picture draws it.
            tree->AddNode(nullptr, QStringLiteral("C1"), QStringLiteral("Course"), 1);
            // Adds a top-level node so topLevelItem(0) exists; its check-box area must be as wide
            // as the icon is tall.
            EXPECT_EQ(tree->CheckBoxRect(tree->topLevelItem(0)).width(), picture);
        }
        // Restores the font after each pass so later tests see the plain font.
        QApplication::setFont(plainFont);
    }
}

TEST_F(AccessibilityTest, AShadeIsFoundForAnyGround)
{
    const struct {
        QColor preferred, ground;
        bool kept;
    } cases[] = {
        {QColor(128, 0, 0), QColor(0xef, 0xef, 0xef), true},     // dark red on a light dialog
        {QColor(128, 0, 0), QColor(0x35, 0x35, 0x35), false},    // the same on a dark one
        {QColor(0, 128, 0), QColor(0xef, 0xef, 0xef), false},    // green is a shade too light there
        {QColor(0, 128, 0), QColor(0x77, 0x77, 0x77), false},    // a mid grey, the hardest ground
        {QColor(0xee, 0xee, 0xee), QColor(0xff, 0xff, 0xff), false},
    };
    for (const auto& c : cases) {
        // Each shade must reach the text contrast; it equals the preferred colour only where that
        // colour already did.
        const QColor shade = ThemeColours::ReadableOn(c.preferred, c.ground);
        EXPECT_GE(ThemeColours::Contrast(shade, c.ground), ThemeColours::kTextContrast) << c.ground.name().toStdString();
        EXPECT_EQ(shade == c.preferred, c.kept) << c.preferred.name().toStdString() << " on " << c.ground.name().toStdString();
    }
    // The ratio runs from 1 for two identical colours up to 21 for black on white.
    EXPECT_NEAR(ThemeColours::Contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ThemeColours::Contrast(Qt::red, Qt::red), 1.0, 0.01);
}

} // namespace
