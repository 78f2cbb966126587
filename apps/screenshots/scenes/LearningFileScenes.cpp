/*
 * Opens one of the sample course's HTML files from the source tree in a 520 by 560 QTextBrowser,
 * one scene per file. An unreadable file prints its path and yields nullptr.
 */
#include "Scene.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <cstdio>

// The sample course's help and learning files as a student reads them, in the kind of
// browser the help panel uses.
namespace {

QWidget* showDocument(const QString& relative, const QString& title, int topic)
{
    const QString path = QStringLiteral(CORVANTIS_SOURCE_DIR "/courses/office-basics/") + relative;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return nullptr;
    }
    auto* browser = new QTextBrowser;
    browser->setWindowTitle(title);
    // The document's own directory is the search path, so its relative images and links resolve.
    // Only a topic above 0 scrolls to the anchor named by that number, and every scene here passes
    // 0.
    browser->setSearchPaths({QFileInfo(path).path()});
    browser->setHtml(QString::fromUtf8(file.readAll()));
    if (topic > 0)
        browser->scrollToAnchor(QString::number(topic));
    browser->resize(520, 560);
    return browser;
}

} // namespace

CORVANTIS_SCENE(LearningFileMousepad, "learning-file-mousepad")
{
    return showDocument(QStringLiteral("labs/add-a-line/learn.html"), QStringLiteral("Add a line to a note"), 0);
}

CORVANTIS_SCENE(LearningFileCalc, "learning-file-calc")
{
    return showDocument(QStringLiteral("labs/add-up-a-column/learn.html"), QStringLiteral("Add up a column"), 0);
}

CORVANTIS_SCENE(LearningFileAboutHelp, "learning-file-about-help")
{
    return showDocument(QStringLiteral("help/About.hlp"), QStringLiteral("About Office Basics"), 0);
}
