/*
 * Tests deadline and value helpers, with a FakeClock driving the tick count and a ScriptedScreen
 * answering message boxes. UtilsStartTimeout sets the deadline, and once it has passed,
 * UtilsTimedOut asks whether to keep waiting. Each expected message carries its answer, and
 * verify() checks that all were shown.
 */
#include "core/desktop/Values.h"
#include "core/desktop/Waits.h"

#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(Waits, BeforeTheDeadlineNothingIsAskedWhateverTheText)
{
    FakeClock clock;
    ScriptedScreen screen;
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, 5000);
    EXPECT_EQ(deadline, clock.tickCount() + 5000);
    clock.advance(4999);
    QString text = QStringLiteral("Timed out launching X");
    // At 4999 of 5000 ms no question is shown, and the text passed by reference is left alone.
    EXPECT_FALSE(UtilsTimedOut(deadline, 5000, text));
    EXPECT_EQ(text, QStringLiteral("Timed out launching X"));
}

TEST(Waits, WithNoWaitGivenTheDeadlineEndsItWithoutAsking)
{
    FakeClock clock;
    ScriptedScreen screen;
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, 220);
    clock.advance(220);
    // A wait of 0 or below ends at the deadline with no message box, since none is scripted.
    EXPECT_TRUE(UtilsTimedOut(deadline, 0, QStringLiteral("ignored")));
    EXPECT_TRUE(UtilsTimedOut(deadline, -1));
}

TEST(Waits, APassedDeadlineAsksWhetherToGoOnAndYesMovesItOn)
{
    FakeClock clock;
    ScriptedScreen screen;
    const QString question = QStringLiteral("Timed out launching X.  Continue waiting?");
    screen.expectMessage(question, MsgBox::Yes, QStringLiteral("Corvantis Workshop"));
    screen.expectMessage(question, MsgBox::No);

    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, 5000);
    clock.advance(6000);
    QString text = QStringLiteral("Timed out launching X");
    // After Yes the text has been turned into the question, and the deadline is pushed a full wait
    // from now.
    EXPECT_FALSE(UtilsTimedOut(deadline, 5000, text));
    EXPECT_EQ(text, question);
    EXPECT_EQ(deadline, clock.tickCount() + 5000);

    clock.advance(4999);
    EXPECT_FALSE(UtilsTimedOut(deadline, 5000, QStringLiteral("Timed out launching X")));
    clock.advance(1);
    // Reaching the deadline exactly counts as passed: 4999 ms later nothing is asked, one more and
    // the scripted No ends the wait.
    EXPECT_TRUE(UtilsTimedOut(deadline, 5000, QStringLiteral("Timed out launching X")));
    screen.verify();
    EXPECT_EQ(screen.shown().first().buttons, MsgBox::YesNo);
}

TEST(Waits, WithoutATextTheQuestionSaysTimedOut)
{
    FakeClock clock;
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Timed out.  Continue waiting?"), MsgBox::No);
    std::int64_t deadline = clock.tickCount();
    EXPECT_TRUE(UtilsTimedOut(deadline, 1000));
}

TEST(Values, LargerAndSmallerStayWithinSixteenBits)
{
    struct Case {
        double a, b;
        int max, min;
    };
    // Results are clamped to the signed 16-bit range, so 40000 gives 32767 and -40000 gives
    // -32768.
    const Case cases[] = {
        {40000, 0, 32767, 0},
        {-40000, 0, 0, -32768},
        {3, 7, 7, 3},
        {-2, -9, -2, -9},
        {2.5, 1, 2, 1}, // a half goes to the even neighbour
        {3.5, 1, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtilsMax(c.a, c.b), c.max) << c.a << ", " << c.b;
        EXPECT_EQ(UtilsMin(c.a, c.b), c.min) << c.a << ", " << c.b;
    }
    EXPECT_EQ(UtilsIIf(true, QStringLiteral("yes"), QStringLiteral("no")), QStringLiteral("yes"));
    EXPECT_EQ(UtilsIIf(false, 1, 2), 2);
}

} // namespace
