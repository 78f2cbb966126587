/*
 * Shows a short note in a frameless tooltip window beside an anchor rectangle, sized and placed by
 * Show and hidden by its single-shot timer, by Dismiss or by any click. The first window built
 * installs an accessibility factory, so that screen readers treat every NoticeWindow as an alert
 * message whose name is the label's current text. Show raises the alert event each time; when the
 * window was already visible, it first signals a name change so the new text is read.
 */
#include "shell/appbar/NoticeWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Screen readers speak a window with the alert role when it shows, whatever has the
// focus; a plain label is read only when the student goes to it.
class NoticeAccessible final : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // Only the name follows the label's text; every other property keeps the default widget
        // answer.
        if (t == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* noticeAccessible(const QString& className, QObject* object)
{
    // Any other class gets nullptr, so Qt goes on to its own interfaces for it.
    if (className == QLatin1String("NoticeWindow") && object && object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

NoticeWindow::NoticeWindow(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_timer(new QTimer(this))
{
    // The function-local static runs the lambda only once per process, however many notices are
    // built, so the factory is installed a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("Notice"));
    setAccessibleName(QStringLiteral("Notice"));
    // Together with WindowDoesNotAcceptFocus, showing the note leaves the focus where the student
    // was typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWordWrap(true);
    setMargin(8);
    setStyleSheet(QStringLiteral("QLabel { background: #fff7e0; color: #222; border: 1px solid #f2a900; }"));
    setToolTip(QStringLiteral("Click to close"));
    m_timer->setObjectName(QStringLiteral("NoticeTimer"));
    // Single-shot: each Show restarts the countdown, and a stale timeout cannot hide a later note
    // twice.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NoticeWindow::Dismiss);
}

int NoticeWindow::ReadingTime(const QString& text)
{
    // About twelve characters a second, after a moment to notice the window at all.
    return std::clamp(4000 + int(text.size()) * 1000 / 12, 8000, 30000);
}

void NoticeWindow::Show(const QString& text, const QRect& anchor, const QRect& area, bool untilDismissed)
{
    setText(text);
    // The fixed width must be set before adjustSize so the word-wrapped height is computed for
    // that width.
    setFixedWidth(std::max(anchor.width(), 220));
    adjustSize();
    const int above = anchor.top() - height() - 4;
    // QRect::right() is left + width - 1, hence the + 1 to line up the two right edges exactly.
    move(anchor.right() - width() + 1, above >= area.top() ? above : anchor.bottom() + 4);
    const bool wasVisible = isVisible();
    show();
    raise();
    // A screen reader has already announced a visible window once, so it only learns of the new
    // text through the name change.
    if (wasVisible) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Stopping the timer keeps a countdown started for an earlier note from hiding this one.
    if (untilDismissed)
        m_timer->stop();
    else
        m_timer->start(ReadingTime(text));
}

void NoticeWindow::Dismiss()
{
    m_timer->stop();
    hide();
}

void NoticeWindow::mousePressEvent(QMouseEvent* event)
{
    Dismiss();
    QLabel::mousePressEvent(event);
}
