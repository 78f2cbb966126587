#include "AccessWalk.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

// Controls that a student acts on, as assistive technology tells them apart.
bool actsOn(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QString describe(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    return name + QLatin1Char(' ') + QLatin1String(widget->metaObject()->className());
}

// Widgets of this window itself, shown, that the student can reach.
QList<QWidget*> shownControls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && widget->isVisibleTo(window) && widget->isEnabled() && !widget->focusProxy())
            controls.append(widget);
    }
    return controls;
}

bool tabbable(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QString plainText(const QLabel* label)
{
    QString text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    if (label->buddy())
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // A name shortened to fit ends in an ellipsis; its accessible name holds it whole.
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.simplified();
}

} // namespace

QStringList AccessFaults(QWidget* window, const QString& firstFocus)
{
    QStringList faults;
    const QList<QWidget*> controls = shownControls(window);

    for (QWidget* widget : controls) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        if (!access)
            continue;
        const QString name = access->text(QAccessible::Name).trimmed();
        if (tabbable(widget) && name.isEmpty())
            faults.append(describe(widget) + QStringLiteral(" takes the focus but has no accessible name"));
        if (actsOn(access->role()) && !tabbable(widget))
            faults.append(describe(widget) + QStringLiteral(" cannot be reached with Tab"));
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->accessibleName().isEmpty()) {
            const QString text = plainText(label);
            if (!text.isEmpty() && !label->accessibleName().contains(text, Qt::CaseInsensitive))
                faults.append(describe(widget) + QStringLiteral(" is read as \"") + label->accessibleName()
                              + QStringLiteral("\" instead of its text \"") + text + QLatin1Char('"'));
        }
    }

    // The Tab chain in reading order: a step may go right, down, or up to the top of the
    // next column, never back up on the left.
    QList<QWidget*> chain;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain()) {
        if (controls.contains(widget) && tabbable(widget))
            chain.append(widget);
    }
    const auto place = [window](const QWidget* widget) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); };
    for (int i = 1; i < chain.size(); ++i) {
        const QRect from = place(chain[i - 1]);
        const QRect to = place(chain[i]);
        if (to.bottom() < from.top() && to.left() <= from.left())
            faults.append(QStringLiteral("Tab goes back up from ") + describe(chain[i - 1]) + QStringLiteral(" to ") + describe(chain[i]));
    }

    QApplication::setActiveWindow(window);
    QTest::qWaitForWindowActive(window, 3000);
    const QWidget* focus = QApplication::focusWidget();
    const QString focused = focus && focus->window() == window ? focus->objectName() : QString();
    if (focused != firstFocus)
        faults.append(QStringLiteral("starts on \"") + focused + QStringLiteral("\" instead of \"") + firstFocus + QLatin1Char('"'));
    return faults;
}

bool ExpectedFirstFocus(const QString& scene, QString& objectName)
{
    // The control each window's student acts on first.
    static const QHash<QString, QString> table = {
    };
    // A window in a dark theme or with large text starts where it always does.
    QString base = scene;
    base.remove(QRegularExpression(QStringLiteral("-(dark|font150)$")));
    const auto found = table.constFind(base);
    if (found == table.constEnd())
        return false;
    objectName = *found;
    return true;
}
