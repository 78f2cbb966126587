/*
 * Checks that every piece of text in the help viewer stands out from its background by at least
 * ThemeColours::kTextContrast, under both a light and a dark palette. groundOf finds the colour a
 * block is painted on, and unreadable walks each fragment of the viewer's document and reports
 * those that fall short. The tests run this over the sample course's files and help, over a small
 * file with chosen colours whose palette changes while it is shown, and over direct
 * ThemedStyleSheet and ThemedHtml conversions.
 */
#include "shell/ThemeColours.h"
#include "shell/help/HelpBrowser.h"
#include "shell/help/ThemedStyle.h"
#include "support/TempDir.h"
#include "support/Themes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// The ground a block's text is painted on: its own, its table cell's or frame's, else
// the viewer's.
QColor groundOf(const QTextBlock& block, const QPalette& palette)
{
    // A block's own background comes first; NoBrush means the format sets none.
    if (block.blockFormat().background().style() != Qt::NoBrush)
        return block.blockFormat().background().color();
    QTextCursor cursor(block);
    // currentTable is null outside a table; inside one, the cell's background is checked next.
    if (const QTextTable* table = cursor.currentTable()) {
        const QTextTableCell cell = table->cellAt(cursor);
        if (cell.format().background().style() != Qt::NoBrush)
            return cell.format().background().color();
    }
    // Frames are searched from the innermost outwards, and the first one with a background wins.
    // The loop ends when parentFrame returns null past the root frame.
    for (const QTextFrame* frame = cursor.currentFrame(); frame; frame = frame->parentFrame()) {
        if (frame->frameFormat().background().style() != Qt::NoBrush)
            return frame->frameFormat().background().color();
    }
    // Nothing in the document sets a ground, so the text sits on the viewer's Base colour.
    return palette.color(QPalette::Base);
}

// Every piece of text of the document shown whose colour does not stand out from its
// ground by 4.5:1, as "text: colour on ground (ratio)".
QStringList unreadable(const HelpBrowser& viewer)
{
    // The palette is read from the viewer itself, so a palette set on the viewer alone, as in the
    // second test, is the one used.
    const QPalette palette = viewer.palette();
    QStringList found;
    for (QTextBlock block = viewer.document()->begin(); block.isValid(); block = block.next()) {
        const QColor blockGround = groundOf(block, palette);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments of whitespace only have nothing to read and are skipped.
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // Text colour is resolved in order: an explicit foreground, then the palette's Link
            // colour for anchors, then its Text colour.
            const QColor text = format.foreground().style() != Qt::NoBrush ? format.foreground().color()
                                : format.isAnchor()                       ? palette.color(QPalette::Link)
                                                                          : palette.color(QPalette::Text);
            // A background set on the fragment, such as a kbd box, overrides the block's ground.
            const QColor ground = format.background().style() != Qt::NoBrush ? format.background().color() : blockGround;
            const double ratio = ThemeColours::Contrast(text, ground);
            // Each failure is reported with the first 40 characters of its text, both colours as
            // #rrggbb and the ratio to two decimals.
            if (ratio < ThemeColours::kTextContrast)
                found.append(QStringLiteral("\"%1\": %2 on %3 (%4:1)")
                                 .arg(fragment.text().left(40), text.name(), ground.name())
                                 .arg(ratio, 0, 'f', 2));
        }
    }
    // An empty list means every fragment passed; the tests compare it with an empty list, so a
    // failure prints every offending piece.
    return found;
}

QStringList sampleCourseContent()
{
    // CORVANTIS_SOURCE_DIR must be defined when the tests are built, as the root of the source
    // tree.
    const QString source = QStringLiteral(CORVANTIS_SOURCE_DIR);
    QStringList files;
    // Lab pages are collected from every subdirectory below labs.
    QDirIterator labs(source + QStringLiteral("/courses/office-basics/labs"), {QStringLiteral("*.html")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (labs.hasNext())
        files.append(labs.next());
    // Sorted because directory iteration order is not fixed, so failures appear in the same order
    // on each run.
    files.sort();
    // The course's About help and the workshop's own help are checked after the lab pages.
    files.append(source + QStringLiteral("/courses/office-basics/help/About.hlp"));
    files.append(source + QStringLiteral("/apps/cvhelp/UsrGHlp.hlp"));
    return files;
}

// The sample course's learning files and help, and the workshop's own help, are read
// in the viewer as a student with a light or a dark desktop sees them.
TEST(CourseContentContrast, EveryTextOfTheSampleCourseAndHelpCanBeReadInALightAndADarkTheme)
{
    const QStringList files = sampleCourseContent();
    // Only the two help files would be listed if the labs directory were not found, so more than
    // 10 shows it was.
    ASSERT_GT(files.size(), 10) << "the sample course's learning files are found";
    // The starting application palette serves as the light theme and is put back at the end.
    const QPalette plain = QApplication::palette();
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {{"light", plain}, {"dark", DarkPalette()}};
    for (const auto& theme : themes) {
        // The palette is set before each viewer is made, so every new viewer starts in this theme.
        QApplication::setPalette(theme.palette);
        for (const QString& file : files) {
            // Names the theme and file in any failure from this pass.
            SCOPED_TRACE(std::string(theme.name) + " " + file.toStdString());
            HelpBrowser viewer;
            ASSERT_TRUE(viewer.openDocument(file));
            ASSERT_FALSE(viewer.document()->isEmpty());
            EXPECT_EQ(unreadable(viewer), QStringList());
        }
    }
    QApplication::setPalette(plain);
}

// A theme that changes while a document is up: the document is fitted again.
TEST(CourseContentContrast, ADocumentShownFollowsAThemeChosenLater)
{
    TempDir dir;
    QFile file(dir.file(QStringLiteral("learn.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The heading's dark blue reads well on white. The kbd box brings its own light background,
    // and #999 grey text is too light for white.
    file.write("<html><head><style>h1 { color: #1f4e79 } kbd { background: #eef2f6; border: 1px solid #b8c4d0 }</style></head>"
               "<body><h1>Heading</h1><p>Press <kbd>Ctrl</kbd></p><p style=\"color: #999\">Grey on white</p></body></html>");
    file.close();
    HelpBrowser viewer;
    viewer.setPalette(QPalette(Qt::black, Qt::white)); // black text on white
    ASSERT_TRUE(viewer.openDocument(file.fileName()));
    // The viewer is expected to darken the grey on opening, so nothing is reported.
    EXPECT_EQ(unreadable(viewer), QStringList()) << "the grey too light for white is darkened";
    // The first fragment of the first block is the h1 heading.
    const QColor heading = viewer.document()->begin().begin().fragment().charFormat().foreground().color();
    EXPECT_EQ(heading, QColor(0x1f, 0x4e, 0x79)) << "a colour that reads well is kept";
    // The palette changes after the document is open, and the viewer is expected to fit the
    // colours to it again.
    viewer.setPalette(DarkPalette());
    EXPECT_EQ(unreadable(viewer), QStringList());
    const QColor lighter = viewer.document()->begin().begin().fragment().charFormat().foreground().color();
    // On the dark ground the heading must change colour, but its hue must stay within 3 degrees,
    // so it is still blue.
    EXPECT_NE(lighter, heading);
    EXPECT_NEAR(lighter.hslHue(), heading.hslHue(), 3) << "the heading keeps its blue";
}

// What is fitted is seen in the viewer above; here what is left as the author wrote it.
TEST(ThemedStyle, LeavesReadableColoursAsWrittenAndNamesTheThemesOwn)
{
    // A light palette built by hand, so the expected output does not depend on the platform's
    // default colours.
    const QPalette light = [] {
        QPalette p;
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Link, QColor(0x00, 0x00, 0xee));
        return p;
    }();
    const QPalette dark = DarkPalette();
    // Each case names what it shows, the palette to apply, the CSS given and the exact text
    // expected back.
    const struct {
        const char* what;
        const QPalette& palette;
        const char* css;
        const char* expected;
    } cases[] = {
        {"a readable colour stays as written", light, "h1 { color: #1f4e79; }", "h1 { color: #1f4e79; }"},
        {"the theme's own colours by name", dark, "a{color:palette(link);background:palette(base)}",
         "a{color:#7ab4ff;background:#232323}"},
        {"an unknown role is left alone", dark, "a{color:palette(nothing)}", "a{color:palette(nothing)}"},
        {"comments go, the rules stay", light, "/* note */ b{ }", " b{ }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ThemedStyleSheet replaces palette(role) with the role's colour and drops comments.
        // Colours that read well, and roles it does not know, are left as written.
        EXPECT_EQ(ThemedStyleSheet(QString::fromLatin1(c.css), c.palette), QString::fromLatin1(c.expected));
    }
    // ThemedHtml applies the same replacement inside style blocks and style attributes.
    EXPECT_EQ(ThemedHtml(QStringLiteral("<style>p{color:palette(text)}</style><p style=\"color:palette(link)\">x</p>"), dark),
              QStringLiteral("<style>p{color:#eeeeee}</style><p style=\"color:#7ab4ff\">x</p>"))
        << "style blocks and attributes alike";
}

} // namespace
