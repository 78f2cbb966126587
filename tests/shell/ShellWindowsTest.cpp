/*
 * Checks the mapping between widgets and numeric handles: a handle stays the same for one live
 * widget, differs between widgets, and resolves to nothing once its widget is destroyed. Zero
 * stands for no window in both directions.
 */
#include "shell/ShellWindows.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(ShellWindows, AHandleNamesOneWindowUntilItIsDestroyed)
{
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    const quint32 a = ShellWindowHandle(first.get());
    const quint32 b = ShellWindowHandle(second.get());
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(ShellWindowHandle(first.get()), a) << "asked again, the same window keeps its handle";
    EXPECT_EQ(ShellWindowFor(a), first.get());

    // The handle `a` is kept after the widget goes, so the lookup must notice the destruction
    // itself rather than rely on the caller forgetting the number.
    first.reset();
    EXPECT_EQ(ShellWindowFor(a), nullptr) << "a destroyed window is gone for the logic";
    EXPECT_EQ(ShellWindowFor(b), second.get());

    auto third = std::make_unique<QWidget>();
    EXPECT_NE(ShellWindowHandle(third.get()), a) << "handles are never reused";
    EXPECT_EQ(ShellWindowFor(0), nullptr);
    EXPECT_EQ(ShellWindowHandle(nullptr), 0u);
}
