#include "Scene.h"

#include "shell/help/HelpBrowser.h"

#include <cstdio>

// The sample course's help and learning files as a student reads them, in the viewer
// the help panel uses.
namespace {

QWidget* showDocument(const QString& relative, const QString& title, int topic)
{
    const QString path = QStringLiteral(CORVANTIS_SOURCE_DIR "/courses/office-basics/") + relative;
    auto* browser = new HelpBrowser;
    browser->setWindowTitle(title);
    if (!browser->openDocument(path, topic)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        delete browser;
        return nullptr;
    }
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
