#include "TestWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QShortcut>

TestWindow::TestWindow(const QString& fileName)
    : m_fileName(fileName)
    , m_text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("cvtestwindow - ") + fileName);
    setCentralWidget(m_text);
    resize(480, 320);
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    connect(saveShortcut, &QShortcut::activated, this, [this] { save(); });
}

bool TestWindow::save()
{
    QFile file(m_fileName);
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
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
        event->ignore();
    else
        event->accept();
}
