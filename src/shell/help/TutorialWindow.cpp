/*
 * Builds a paged tutorial viewer. The static helpers give a tutorial's title and gather its page
 * files, and the window steps through that list in a HelpBrowser. showPage is the only place the
 * page changes: it keeps the position label, the enabled buttons, the default button and focus in
 * step, and emits speak while reading aloud is on. Toggling the Read aloud box emits speak for the
 * current page, or hush.
 */
#include "shell/help/TutorialWindow.h"

#include "shell/help/HelpBrowser.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

QString TutorialWindow::TutorialTitle(int number)
{
    switch (number) {
    case 5001: return QStringLiteral("Learning Strategy");
    case 5002: return QStringLiteral("Operational Brush Up");
    case 5003: return QStringLiteral("Using the Roadmap");
    case 5004: return QStringLiteral("Performing Labs");
    default: return QString();
    }
}

// Probes N-1.html, N-2.html and so on, and stops at the first missing file, so a gap ends the
// list. With 5001-1 and 5001-2 present and 5001-3 absent, two pages come back even if 5001-4
// exists; a missing first page gives an empty list.
QStringList TutorialWindow::TutorialPages(const QString& directory, int number)
{
    QStringList pages;
    const QDir dir(directory);
    for (int n = 1;; ++n) {
        const QString page = dir.filePath(QStringLiteral("%1-%2.html").arg(number).arg(n));
        if (!QFileInfo(page).isFile())
            return pages;
        pages.append(page);
    }
}

TutorialWindow::TutorialWindow(const QString& title, const QStringList& pages, QWidget* parent)
    : QWidget(parent)
    , m_pages(pages)
    , m_view(new HelpBrowser(this))
    , m_position(new QLabel(this))
    , m_back(new QPushButton(tr("< &Back"), this))
    , m_next(new QPushButton(tr("&Next >"), this))
    , m_close(new QPushButton(tr("&Close"), this))
    , m_readAloud(new QCheckBox(tr("Read &aloud"), this))
{
    setWindowTitle(title);
    m_view->setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_position, 1);
    m_readAloud->setObjectName(QStringLiteral("ReadAloud"));
    m_back->setObjectName(QStringLiteral("Back"));
    m_next->setObjectName(QStringLiteral("Next"));
    m_close->setObjectName(QStringLiteral("Close"));
    // Set before the toggled connection below, so this first state emits neither speak nor hush.
    m_readAloud->setChecked(!QAccessible::isActive());
    connect(m_readAloud, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            emit speak(pageText());
        else
            emit hush();
    });
    buttons->addWidget(m_readAloud);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Next is where Enter goes until the last page, then Close.
    m_next->setDefault(true);
    m_next->setAutoDefault(true);
    // With auto-default on, whichever of these buttons has focus takes Enter; the default button
    // answers only when none of them does.
    m_back->setAutoDefault(true);
    m_close->setAutoDefault(true);
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    // The page keys click the buttons instead of calling showPage, so they do nothing once that
    // button is disabled at either end.
    connect(pageDown, &QShortcut::activated, m_next, &QPushButton::click);
    auto* pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(pageUp, &QShortcut::activated, m_back, &QPushButton::click);
    setTabOrder(m_view, m_back);
    setTabOrder(m_back, m_next);
    setTabOrder(m_next, m_close);
    setTabOrder(m_close, m_readAloud);

    resize(640, 520);
    // m_page starts at -1, so this first call is not taken for a repeat of the page shown; with an
    // empty page list it returns at once and shows nothing.
    showPage(0);
    m_next->setFocus();
}

void TutorialWindow::showPage(int page)
{
    // Back on the first page, Next on the last and a repeat of the current page change nothing and
    // emit no speak.
    if (page < 0 || page >= m_pages.size() || page == m_page)
        return;
    m_page = page;
    m_view->openDocument(m_pages[page]);
    m_position->setText(tr("Page %1 of %2").arg(page + 1).arg(m_pages.size()));
    // For three pages, page 2 gives "Page 3 of 3", Back enabled, Next disabled and Close as
    // default.
    const bool last = page + 1 == m_pages.size();
    m_back->setEnabled(page > 0);
    m_next->setEnabled(!last);
    m_next->setDefault(!last);
    m_close->setDefault(last);
    // If Next still holds focus after being disabled, focus goes to Close, the new default; Back
    // on the first page hands focus to Next the same way.
    if (last && m_next->hasFocus())
        m_close->setFocus();
    if (page == 0 && m_back->hasFocus())
        m_next->setFocus();
    if (m_readAloud->isChecked())
        emit speak(pageText());
}

bool TutorialWindow::readAloud() const
{
    return m_readAloud->isChecked();
}

QString TutorialWindow::pageText() const
{
    return m_view->toPlainText();
}
