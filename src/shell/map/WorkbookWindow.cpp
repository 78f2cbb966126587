/*
 * Shows course documents in one shared browser window. Open checks that the file can be read,
 * creates the window on first use or after it was closed, and loads the file as Markdown or HTML.
 * loadResource refuses any URL that is neither local nor relative.
 */
#include "shell/map/WorkbookWindow.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {
// Holds the shared window. QPointer clears itself when the window is deleted on close, so Current
// then returns nullptr and Open makes a new window.
QPointer<WorkbookWindow>& currentWindow()
{
    static QPointer<WorkbookWindow> window;
    return window;
}
} // namespace

WorkbookWindow::WorkbookWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Links are followed inside this window, and loadResource lets them reach local files only.
    setOpenExternalLinks(false);
    setOpenLinks(true);
    setAccessibleName(QStringLiteral("Document"));
    resize(560, 480);
}

WorkbookWindow* WorkbookWindow::Current()
{
    return currentWindow().data();
}

bool WorkbookWindow::Open(const QString& file, const QString& title)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        UtilsReportError(Err::FileNotFound, file);
        return false;
    }
    QPointer<WorkbookWindow>& window = currentWindow();
    if (!window)
        window = new WorkbookWindow;
    // An empty title gives the application title alone; otherwise the result reads as "title -
    // application title".
    window->setWindowTitle(title.isEmpty() ? Globals().appTitle : title + QStringLiteral(" - ") + Globals().appTitle);
    // Relative links and images resolve against the document's own directory.
    window->setSearchPaths({info.absolutePath()});
    // A suffix of "md", in any letter case, loads as Markdown; every other suffix loads as HTML.
    window->setSource(QUrl::fromLocalFile(info.absoluteFilePath()),
                      info.suffix().compare(QStringLiteral("md"), Qt::CaseInsensitive) == 0
                          ? QTextDocument::MarkdownResource
                          : QTextDocument::HtmlResource);
    // Shown beside the workshop without taking the keyboard from it.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->raise();
    return true;
}

QVariant WorkbookWindow::loadResource(int type, const QUrl& name)
{
    // Course documents are local: anything else is not loaded.
    if (!name.isLocalFile() && !name.isRelative())
        return {};
    return QTextBrowser::loadResource(type, name);
}
