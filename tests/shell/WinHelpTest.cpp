/*
 * Tests the embedded help viewer: `WinHelp` opens a document inside a host widget and scrolls to
 * numbered topics, while the `HelpBrowser` underneath loads only local files and follows only
 * local links. `Init` must succeed before steering calls work; `Quit` removes the viewer, after
 * which steering is refused again. Scroll positions are checked through the text at the top-left
 * of the view.
 */
#include "shell/help/HelpBrowser.h"
#include "shell/help/WinHelp.h"

#include "core/Globals.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A document long enough to scroll, with topics marked both ways a help file may mark them.
QByteArray helpDocument(const QString& title)
{
    // The filler paragraphs put each topic well below the first screen of a 400 by 300 host, so
    // reaching it takes a real scroll.
    QByteArray html = "<html><head><title>" + title.toUtf8() + "</title></head><body><h1>" + title.toUtf8() + "</h1>";
    for (int i = 0; i < 60; ++i)
        html += "<p>Filler paragraph " + QByteArray::number(i) + "</p>";
    // Topic 1046 is marked by an element `id` and topic 1078 by an `<a name>`, covering both
    // forms.
    html += "<h2 id=\"1046\">The compact bar</h2><p>Compact text.</p>";
    for (int i = 0; i < 60; ++i)
        html += "<p>More filler " + QByteArray::number(i) + "</p>";
    html += "<p><a name=\"1078\"></a>The tutor bar.</p>";
    for (int i = 0; i < 60; ++i)
        html += "<p>Last filler " + QByteArray::number(i) + "</p>";
    return html + "</body></html>";
}

// The text of the first block at the top of the view: what the student sees first.
QString firstVisibleText(HelpBrowser* viewer)
{
    // Four pixels in, the point falls on the first block shown, which is the top of the topic once
    // the view has scrolled.
    return viewer->cursorForPosition(QPoint(4, 4)).block().text();
}

class WinHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Developer messages, such as the one about unlaunched help, are expected only while this
        // flag is set.
        Globals().debugMode = true;
        host.resize(400, 300);
        host.show();
        userGuide = dir.write(QStringLiteral("UsrGHlp.hlp"), helpDocument(QStringLiteral("User guide")));
        about = dir.write(QStringLiteral("about.hlp"), helpDocument(QStringLiteral("About the course")));
    }
    void TearDown() override { Globals().debugMode = false; }

    ScriptedScreen screen;
    TempDir dir;
    QWidget host;
    QString userGuide;
    QString about;
};

TEST_F(WinHelpTest, ShowsTheDocumentInsideItsHostAtTheTopic)
{
    WinHelp help;
    ASSERT_TRUE(help.Init(&host, userGuide, 1046));
    ASSERT_TRUE(help.Running());
    HelpBrowser* viewer = help.Viewer();
    EXPECT_EQ(viewer->parentWidget(), &host);
    // The viewer fills its host exactly, and `SizeToParent` restores that after the host is
    // resized.
    EXPECT_EQ(viewer->geometry(), host.rect());
    EXPECT_EQ(firstVisibleText(viewer), QStringLiteral("The compact bar"));

    // Topics by <a name> and switching documents.
    help.SetContextID(1078);
    EXPECT_EQ(firstVisibleText(viewer), QStringLiteral("The tutor bar."));
    // Switching documents also switches the title and goes to the topic in the new file.
    help.SetContext(about, 1046);
    EXPECT_EQ(help.File(), about);
    EXPECT_EQ(viewer->documentTitle(), QStringLiteral("About the course"));
    EXPECT_EQ(firstVisibleText(viewer), QStringLiteral("The compact bar"));
    // A document without a topic opens at its contents.
    help.SetContext(userGuide);
    EXPECT_EQ(viewer->documentTitle(), QStringLiteral("User guide"));
    // Without a topic the view stays at its very top.
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);

    host.resize(500, 200);
    help.SizeToParent();
    EXPECT_EQ(viewer->geometry(), QRect(0, 0, 500, 200));
}

TEST_F(WinHelpTest, TopicZeroAndUnknownTopicsLeaveTheViewWhereItWas)
{
    WinHelp help;
    ASSERT_TRUE(help.Init(&host, userGuide, 1078));
    const int where = help.Viewer()->verticalScrollBar()->value();
    // Topic 1078 sits far down, so the starting position is above zero and any jump would show.
    EXPECT_GT(where, 0);
    help.SetContextID(0);
    help.SetContextID(4242);
    EXPECT_EQ(help.Viewer()->verticalScrollBar()->value(), where);
}

TEST_F(WinHelpTest, SteeringBeforeInitOnlyTellsTheDeveloper)
{
    WinHelp help;
    screen.expectMessage(QStringLiteral("Win help has not been launched."));
    help.SetContext(userGuide, 1046);
    // Before `Init`, only `SetContext` raises a message; `SetContextID` and `SizeToParent` do
    // nothing.
    help.SetContextID(1046); // silently nothing
    help.SizeToParent();
    EXPECT_FALSE(help.Running());
    EXPECT_TRUE(help.File().isEmpty());
}

TEST_F(WinHelpTest, AMissingDocumentStartsNoViewer)
{
    WinHelp help;
    const QString missing = dir.file(QStringLiteral("nothing.hlp"));
    // The message joins an error text and the missing path with the configured line break.
    screen.expectMessage(QStringLiteral("Error 53: File not found") + Globals().lineBreak + missing);
    EXPECT_FALSE(help.Init(&host, missing));
    EXPECT_FALSE(help.Running());
    // A failed start leaves no viewer child in the host.
    EXPECT_TRUE(host.findChildren<HelpBrowser*>().isEmpty());
}

TEST_F(WinHelpTest, QuitEndsTheViewerAndSteeringAfterwardsIsRefused)
{
    WinHelp help;
    ASSERT_TRUE(help.Init(&host, userGuide));
    help.Quit();
    EXPECT_FALSE(help.Running());
    EXPECT_TRUE(host.findChildren<HelpBrowser*>().isEmpty());
    screen.expectMessage(QStringLiteral("Win help has not been launched."));
    help.SetContext(about, 1046);
}

TEST(HelpBrowser, LoadsLocalDocumentsAndImagesOnly)
{
    TempDir dir;
    const QString page = dir.write(QStringLiteral("a/page.hlp"), "<p>x</p>");
    dir.write(QStringLiteral("a/pic.png"), "PNGDATA");
    HelpBrowser viewer;
    ASSERT_TRUE(viewer.openDocument(page));
    // The relative image name is resolved against the directory of the open page, "a".
    EXPECT_EQ(viewer.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).toByteArray(),
              QByteArray("PNGDATA"));
    // Remote schemes, a file URL with a host, and script URLs all come back as invalid, so nothing
    // is loaded.
    for (const char* far : {"http://example.org/pic.png", "https://example.org/a", "ftp://h/x", "file://host/share/x.png",
                            "javascript:alert(1)"})
        EXPECT_FALSE(viewer.loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(far))).isValid()) << far;

    // A link that leads off the computer is not followed; the document stays.
    emit viewer.anchorClicked(QUrl(QStringLiteral("http://example.org/")));
    EXPECT_EQ(viewer.documentFile(), QFileInfo(page).absoluteFilePath());
}

TEST(HelpBrowser, FollowsLinksToOtherLocalDocumentsAndTheirTopics)
{
    TempDir dir;
    const QString first = dir.write(QStringLiteral("first.hlp"), "<p><a href=\"second.hlp#7\">on</a></p>");
    const QString second = dir.write(QStringLiteral("second.hlp"), "<p>top</p><p id=\"7\">seven</p>");
    HelpBrowser viewer;
    ASSERT_TRUE(viewer.openDocument(first));
    // The signal is raised directly, so this checks the viewer's handling of a click and not the
    // mouse path to it.
    emit viewer.anchorClicked(QUrl(QStringLiteral("second.hlp#7")));
    EXPECT_EQ(viewer.documentFile(), QFileInfo(second).absoluteFilePath());
    // The topic after "#" becomes an anchor of the new document; "8" is absent from it.
    EXPECT_TRUE(viewer.hasAnchor(QStringLiteral("7")));
    EXPECT_FALSE(viewer.hasAnchor(QStringLiteral("8")));
}

} // namespace
