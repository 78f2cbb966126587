/*
 * Keeps at most one progress window, held in a function-local static QPointer that becomes null
 * once the window is deleted. Open acts on the "action" input: "show" replaces any window already
 * up with a new one that deletes itself on close and is shown without being modal, "step" sets its
 * text and bar, and "close" deletes it. Step or close without a window, and any unknown action,
 * reply Cancel; the rest reply Ok.
 */
#include "shell/dialogs/DBProgress.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<DBProgress>& currentWindow()
{
    // QPointer clears itself when the window is deleted, by close or by Open, so Current never
    // hands out a deleted window.
    static QPointer<DBProgress> window;
    return window;
}

} // namespace

DBProgress::DBProgress(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DBProgress"));
    setWindowTitle(title);
    // Showing without activation leaves the keyboard focus in the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_task = new QLabel(this);
    m_task->setObjectName(QStringLiteral("Task"));
    m_task->setWordWrap(true);
    m_task->setMinimumHeight(m_task->fontMetrics().lineSpacing() * 2);
    m_task->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Bar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setAccessibleName(QStringLiteral("Progress"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->addWidget(m_task);
    layout->addWidget(m_bar);
    setFixedWidth(360);
}

DBProgress* DBProgress::Current()
{
    return currentWindow();
}

void DBProgress::Step(const QString& text, int percent)
{
    m_task->setText(text);
    // The bar only moves forward and stops at 100: at 40, a step of 30 keeps 40 and a step of 150
    // gives 100.
    m_bar->setValue(std::min(100, std::max(m_bar->value(), percent)));
    // Long operations do not return to the event loop between steps.
    repaint();
}

QString DBProgress::TaskText() const
{
    return m_task->text();
}

int DBProgress::Percent() const
{
    return m_bar->value();
}

Reply DBProgress::Open(const Prompt& prompt)
{
    const QString action = prompt.inputs.value(QStringLiteral("action")).toString();
    QPointer<DBProgress>& window = currentWindow();
    if (action == QStringLiteral("show")) {
        // No progress window is opened while a modal dialog is up; the caller gets Cancel.
        if (Globals().showingModal)
            return Reply{MsgBox::Cancel, {}};
        // Any earlier window is deleted first, so there is never more than one.
        if (window)
            delete window.data();
        window = new DBProgress(prompt.title.isEmpty() ? QStringLiteral("Progress") : prompt.title);
        window->setAttribute(Qt::WA_DeleteOnClose);
        UtilsShowForm(window, false);
        // Painted at once because the operation that asked for it may not return to the event loop
        // before its first step.
        window->repaint();
        return Reply{MsgBox::Ok, {}};
    }
    if (!window)
        return Reply{MsgBox::Cancel, {}};
    if (action == QStringLiteral("step")) {
        window->Step(prompt.text, prompt.inputs.value(QStringLiteral("percent")).toInt());
    } else if (action == QStringLiteral("close")) {
        delete window.data();
    } else {
        UtilsDebugMessage(QStringLiteral("Unknown progress action: ") + action);
        return Reply{MsgBox::Cancel, {}};
    }
    return Reply{MsgBox::Ok, {}};
}
