/*
 * Implements the one-file editor window. The constructor stacks the text area over a hidden
 * file-name line, loads the first file and wires the save, open, find and quit shortcuts. load and
 * save share m_fileName, and both clear the document's modified flag, which closeEvent reads to
 * decide whether to ask before closing.
 */
#include "TestWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

TestWindow::TestWindow(const QString& fileName)
    : m_text(new QPlainTextEdit(this))
    , m_openName(new QLineEdit(this))
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_openName);
    m_openName->setObjectName(QStringLiteral("openName"));
    // Stays hidden until Ctrl+O shows it; Enter hides it again.
    m_openName->hide();
    setCentralWidget(central);
    resize(480, 320);
    load(fileName);
    m_text->setFocus();

    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    connect(saveShortcut, &QShortcut::activated, this, [this] { save(); });
    auto* openShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(openShortcut, &QShortcut::activated, this, [this] {
        m_openName->clear();
        m_openName->show();
        m_openName->setFocus();
    });
    // Focus goes back to the text before loading; an empty name keeps the current file.
    connect(m_openName, &QLineEdit::returnPressed, this, [this] {
        const QString name = m_openName->text();
        m_openName->hide();
        m_text->setFocus();
        if (!name.isEmpty())
            load(name);
    });
    auto* findShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        // Each Ctrl+F makes a new dialog, shown with show() rather than exec() so it is not modal,
        // that deletes itself when closed.
        auto* find = new QDialog(this);
        find->setAttribute(Qt::WA_DeleteOnClose);
        find->setWindowTitle(QStringLiteral("Find"));
        auto* form = new QFormLayout(find);
        auto* what = new QLineEdit(find);
        form->addRow(QStringLiteral("&Find:"), what);
        find->show();
        find->activateWindow();
        what->setFocus();
    });
    auto* quitShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quitShortcut, &QShortcut::activated, this, [this] { close(); });
}

void TestWindow::load(const QString& fileName)
{
    m_fileName = fileName;
    setWindowTitle(QStringLiteral("cvtestwindow - ") + fileName);
    QFile file(fileName);
    // A file that cannot be opened, such as one that does not exist yet, shows as empty text while
    // m_fileName still names it, so Ctrl+S creates it.
    m_text->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    m_text->moveCursor(QTextCursor::End);
    // Cleared so that freshly loaded text does not count as unsaved changes when closing.
    m_text->document()->setModified(false);
}

bool TestWindow::save()
{
    QFile file(m_fileName);
    // On failure the modified flag stays set, so a later close still asks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(m_text->toPlainText().toUtf8());
    file.close();
    m_text->document()->setModified(false);
    return true;
}

void TestWindow::closeEvent(QCloseEvent* event)
{
    if (!m_text->document()->isModified()) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("cvtestwindow"), QStringLiteral("Save changes?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    // Cancel, or Yes followed by a failed save, keeps the window open; No closes it and drops the
    // changes.
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
        event->ignore();
    else
        event->accept();
}
