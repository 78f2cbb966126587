/*
 * Shows a help document in a main window whose central widget is a HelpBrowser, with a fixed,
 * text-only toolbar wired to it. Back and Forward follow the browser's history signals, and the
 * window title is refreshed whenever the browser's source changes or open succeeds.
 */
#include "shell/help/HelpWindow.h"

#include "shell/help/HelpBrowser.h"

#include <QAction>
#include <QFileInfo>
#include <QScrollBar>
#include <QToolBar>

HelpWindow::HelpWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_browser(new HelpBrowser(this))
{
    setCentralWidget(m_browser);
    auto* bar = addToolBar(tr("Navigation"));
    bar->setObjectName(QStringLiteral("navigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Contents only scrolls the current document back to its top; it neither navigates nor touches
    // the history.
    QAction* contents = bar->addAction(tr("&Contents"));
    contents->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    connect(contents, &QAction::triggered, this, [this] {
        m_browser->verticalScrollBar()->setValue(0);
    });
    QAction* back = bar->addAction(tr("&Back"));
    back->setShortcut(QKeySequence::Back);
    // Disabled until the browser reports history to go back to; backwardAvailable keeps it in step
    // from then on.
    back->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(tr("&Forward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* close = bar->addAction(tr("C&lose"));
    close->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
    connect(close, &QAction::triggered, this, &QWidget::close);

    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::showTitle);
    resize(620, 560);
    m_browser->setAccessibleName(tr("Help document"));
    m_browser->setFocus();
}

bool HelpWindow::open(const QString& file, int topic)
{
    if (!m_browser->openDocument(file, topic))
        return false;
    showTitle();
    return true;
}

void HelpWindow::showTitle()
{
    const QString title = m_browser->documentTitle();
    // A document without a title is named by its file: a path ending in guide.html gives the title
    // guide.html.
    setWindowTitle(title.isEmpty() ? QFileInfo(m_browser->documentFile()).fileName() : title);
}
