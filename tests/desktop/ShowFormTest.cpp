#include "shell/ScreenGlobals.h"
#include "shell/ShowForm.h"

#include "core/Globals.h"
#include "support/ScriptedScreen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A dialog that, once shown, runs `whileShown` and closes with `result`, as a dialog
// sets the program's dialog result when the user presses one of its buttons.
class AutoDialog final : public QDialog {
public:
    AutoDialog(int result, std::function<void()> whileShown = {})
        : m_result(result)
        , m_whileShown(std::move(whileShown))
    {
        resize(200, 100);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (m_whileShown)
                m_whileShown();
            Globals().dialogResult = m_result;
            accept();
        });
    }

private:
    int m_result;
    std::function<void()> m_whileShown;
};

class ShowForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShellInitScreenGlobals();
        Globals().dialogResult = 7;
        Globals().labRunning = false;
        ShellSetAppBarHooks([this](bool topMost) { topMostCalls.append(topMost); }, [this] { ++repaints; });
    }
    void TearDown() override
    {
        ShellSetAppBarHooks(nullptr, nullptr);
        Globals().labRunning = false;
        Globals().dialogResult = 1;
    }

    ScriptedScreen screen;
    QList<bool> topMostCalls;
    int repaints = 0;
};

TEST_F(ShowForm, AModalDialogGivesItsResultAndTheProgramsResultComesBack)
{
    bool modalWhileShown = false;
    int resultWhileShown = 0;
    AutoDialog dialog(1, [&] {
        modalWhileShown = Globals().showingModal;
        resultWhileShown = Globals().dialogResult;
    });
    EXPECT_EQ(UtilsShowForm(&dialog, true), 1);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_EQ(resultWhileShown, 2);
    EXPECT_FALSE(Globals().showingModal);
    EXPECT_EQ(Globals().dialogResult, 7);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(topMostCalls.isEmpty()); // no lab: the app bar is left alone
}

TEST_F(ShowForm, AModalWindowThatIsNoDialogIsWaitedForToo)
{
    QLabel form(QStringLiteral("form"));
    QTimer::singleShot(0, &form, [&] {
        Globals().dialogResult = 1;
        form.close();
    });
    EXPECT_EQ(UtilsShowForm(&form, true), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ShowForm, WithoutAPositionTheFormIsCentredOnTheScreen)
{
    QLabel form(QStringLiteral("centred"));
    form.resize(201, 99);
    EXPECT_EQ(UtilsShowForm(&form, false), 2); // a modeless form has not answered yet
    EXPECT_TRUE(form.isVisible());
    // Halves are whole twips; the frame the window system adds is not known before
    // the form first shows, so a new form centres by its own size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int tpp = Globals().twipsPerPixelX;
    EXPECT_EQ(form.pos().x(), (screen.width() * tpp / 2 - 201 * tpp / 2) / tpp);
    EXPECT_EQ(form.pos().y(), (screen.height() * tpp / 2 - 99 * tpp / 2) / tpp);
    EXPECT_EQ(Globals().dialogResult, 7);

    // Shown again, the form centres with its frame.
    form.move(0, 0);
    UtilsShowForm(&form, false);
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.x(), (screen.width() * tpp / 2 - frame.width() * tpp / 2) / tpp);
    EXPECT_EQ(frame.y(), (screen.height() * tpp / 2 - frame.height() * tpp / 2) / tpp);
}

TEST_F(ShowForm, APositionAndSizeInTwipsArePixelsOnTheScreen)
{
    QLabel form(QStringLiteral("placed"));
    const int tpp = Globals().twipsPerPixelX;
    UtilsShowForm(&form, false, 100 * tpp, 50 * tpp, 300 * tpp, 120 * tpp);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(form.size(), QSize(300, 120));

    // Once the frame is known, the size in twips is the outer size.
    UtilsShowForm(&form, false, 100 * tpp, 50 * tpp, 320 * tpp, 140 * tpp);
    EXPECT_EQ(form.frameGeometry(), QRect(100, 50, 320, 140));
}

TEST_F(ShowForm, DuringALabTheAppBarStopsBeingTopMostOnlyForTheOutermostDialog)
{
    Globals().labRunning = true;
    QList<bool> callsDuringInner;
    int innerResult = 0;
    AutoDialog outer(1, [&] {
        AutoDialog inner(6, [&] { callsDuringInner = topMostCalls; });
        innerResult = UtilsShowForm(&inner, true);
    });
    EXPECT_EQ(UtilsShowForm(&outer, true), 1);
    EXPECT_EQ(innerResult, 6);
    EXPECT_EQ(callsDuringInner, QList<bool>{false});
    EXPECT_EQ(topMostCalls, (QList<bool>{false, true}));
    EXPECT_EQ(repaints, 2);

    // A lab that ends while the dialog shows does not get the app bar put on top again.
    topMostCalls.clear();
    AutoDialog ending(1, [] { Globals().labRunning = false; });
    UtilsShowForm(&ending, true);
    EXPECT_EQ(topMostCalls, QList<bool>{false});
}

TEST_F(ShowForm, AFormThatIsAlreadyGoneGivesCancelled)
{
    EXPECT_EQ(UtilsShowForm(nullptr, true), 2);
    EXPECT_EQ(Globals().dialogResult, 7);
}

TEST(ScreenGlobals, TwipsAndDoubleClickTimeComeFromTheScreen)
{
    ASSERT_TRUE(ShellInitScreenGlobals());
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(Globals().twipsPerPixelX, qRound(1440.0 / screen->logicalDotsPerInchX()));
    EXPECT_EQ(Globals().twipsPerPixelY, qRound(1440.0 / screen->logicalDotsPerInchY()));
    EXPECT_EQ(Globals().doubleClickTime, QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

TEST(ScreenGlobals, AScrollBarCountsOnlyWhenTheWindowShowsOne)
{
    QPlainTextEdit edit;
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.show();
    const int extent = edit.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit.horizontalScrollBar());
    ASSERT_GT(extent, 0);
    EXPECT_EQ(UtilsHScrollHeight(&edit), extent);
    EXPECT_EQ(UtilsVScrollWidth(&edit), 0);
    QLabel label;
    EXPECT_EQ(UtilsHScrollHeight(&label), 0);
    EXPECT_EQ(UtilsVScrollWidth(nullptr), 0);
}

} // namespace
