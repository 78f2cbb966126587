/*
 * Exercises the tooltip wrapper: a tip manager attached to a window, tools that borrow their text
 * from the caller, a "Tag" property or the object name, and translating mouse events into relay
 * records. `Init` must run before `AddTool`; enabling and pressing on a tool decide whether its
 * tip shows. Failures surface as messages on the scripted screen.
 */
#include "shell/help/ToolTip.h"

#include "core/Globals.h"
#include "support/ScriptedScreen.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the tests and the relay arithmetic rely on these globals; with 15 twips per pixel,
        // 150 twips become 10 pixels.
        Globals().debugMode = true;
        Globals().twipsPerPixelX = Globals().twipsPerPixelY = 15;
        window.resize(200, 50);
        button = new QPushButton(QStringLiteral("Go"), &window);
        button->setObjectName(QStringLiteral("ToolButton"));
        window.show();
    }
    void TearDown() override
    {
        QToolTip::hideText();
        // Globals outlive a test, so the debug flag is reset for the tests that follow.
        Globals().debugMode = false;
    }
    // Asks `widget` for its tip as hovering would; true when a tip then shows.
    bool hover(QWidget* widget)
    {
        // Sends the same help event a hover would, at a point inside the widget, so the tip
        // decision runs without moving the real mouse.
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(widget, &event);
        return QToolTip::isVisible();
    }
    // A tip fades out over a moment rather than vanishing.
    static bool tipGone() { return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000); }

    ScriptedScreen screen;
    QWidget window;
    QPushButton* button = nullptr;
};

TEST_F(ToolTipTest, ToolsShowTheirTextWhileEnabled)
{
    ToolTip tips;
    EXPECT_FALSE(tips.AddTool(button, QStringLiteral("Start Tutor"))) << "no tools before the tips exist";
    // The second argument turns on tips for inactive windows as well, which the window attribute
    // below reflects.
    ASSERT_TRUE(tips.Init(&window, true));
    EXPECT_TRUE(tips.Inited());
    EXPECT_TRUE(tips.Enabled());
    EXPECT_TRUE(window.testAttribute(Qt::WA_AlwaysShowToolTips));
    ASSERT_TRUE(tips.AddTool(button, QStringLiteral("Start Tutor")));
    EXPECT_TRUE(hover(button));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Start Tutor"));

    tips.SetEnabled(false);
    EXPECT_TRUE(tipGone());
    EXPECT_FALSE(hover(button));
    tips.SetEnabled(true);
    EXPECT_TRUE(hover(button));

    // A press on the tool puts its tip away.
    tips.MouseDown(button, 1, 0, 30, 30);
    EXPECT_TRUE(tipGone());
}

TEST_F(ToolTipTest, ATextComesFromTheCallerTheTagOrTheName)
{
    ToolTip tips;
    ASSERT_TRUE(tips.Init(&window));
    EXPECT_FALSE(window.testAttribute(Qt::WA_AlwaysShowToolTips));
    auto* tagged = new QPushButton(&window);
    tagged->setObjectName(QStringLiteral("Tagged"));
    tagged->setProperty("Tag", QStringLiteral("Symbol Legend"));
    auto* emptyTag = new QPushButton(&window);
    emptyTag->setObjectName(QStringLiteral("EmptyTag"));
    emptyTag->setProperty("Tag", QString());
    tips.AddTool(button, QStringLiteral("Given"));
    tips.AddTool(tagged);
    tips.AddTool(emptyTag);
    EXPECT_EQ(tips.ToolText(button), QStringLiteral("Given"));
    EXPECT_EQ(tips.ToolText(tagged), QStringLiteral("Symbol Legend"));
    // An empty "Tag" falls back to the object name, just as a missing one would.
    EXPECT_EQ(tips.ToolText(emptyTag), QStringLiteral("EmptyTag"));
    EXPECT_EQ(tips.ToolCount(), 3);

    screen.expectMessage(QStringLiteral("Failed to add tool"));
    // A null tool is reported and refused, and the tool count stays at three.
    EXPECT_FALSE(tips.AddTool(nullptr));
    EXPECT_EQ(tips.ToolCount(), 3);
}

TEST_F(ToolTipTest, ASecondInitKeepsTheTips)
{
    ToolTip tips;
    ASSERT_TRUE(tips.Init(&window));
    tips.AddTool(button);
    screen.expectMessage(QStringLiteral("Already created tooltips control"));
    // The repeated call reports that tips already exist yet still returns true, keeping the tool
    // added before it.
    EXPECT_TRUE(tips.Init(&window));
    EXPECT_EQ(tips.ToolCount(), 1);
    EXPECT_TRUE(hover(button));
}

TEST_F(ToolTipTest, RelayedEventsFollowTheButtonTable)
{
    struct Case {
        ToolTipEvent event;
        int button, shift, message, keyState;
    };
    // Across these rows, the up value is always the down value plus one, and the key state is four
    // times the shift plus a bit for the button: button 1 adds 1, 2 adds 2 and 4 adds 16. So Up
    // with button 4 and shift 3 gives 28; Move ignores the button, so button 1 with shift 3 gives
    // 12.
    const Case cases[] = {
        {ToolTipEvent::Move, 0, 0, 512, 0},     {ToolTipEvent::Move, 1, 3, 512, 12},
        {ToolTipEvent::Down, 1, 0, 513, 1},     {ToolTipEvent::Up, 1, 1, 514, 5},
        {ToolTipEvent::Down, 2, 2, 516, 10},    {ToolTipEvent::Up, 2, 0, 517, 2},
        {ToolTipEvent::Down, 4, 0, 519, 16},    {ToolTipEvent::Up, 4, 3, 520, 28},
    };
    for (const Case& c : cases) {
        const auto relay = ToolTipRelayMessage(c.event, c.button, c.shift, 150, 44);
        ASSERT_TRUE(relay) << c.message;
        EXPECT_EQ(relay->message, c.message);
        EXPECT_EQ(relay->keyState, c.keyState) << c.message;
        // 150 twips over 15 gives x = 10, and 44 over 15 is cut down to y = 2, packed as x plus y
        // times 65536.
        EXPECT_EQ(relay->position, 10 + 2 * 65536) << "whole pixels of the twips";
    }

    // Only buttons 1, 2 and 4 are known; the others give a message and an empty result.
    screen.expectMessage(QStringLiteral("Unknown button: 8")).expectMessage(QStringLiteral("Unknown button: 3"));
    EXPECT_FALSE(ToolTipRelayMessage(ToolTipEvent::Down, 8, 0, 0, 0));
    EXPECT_FALSE(ToolTipRelayMessage(ToolTipEvent::Up, 3, 0, 0, 0));
}

} // namespace
