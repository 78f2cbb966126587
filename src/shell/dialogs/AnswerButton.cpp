#include "shell/dialogs/AnswerButton.h"

#include <QAccessibleWidget>

namespace {

class RadioAnswer final : public QAccessibleWidget {
public:
    explicit RadioAnswer(AnswerButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return QString(button()->text()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
    }

private:
    AnswerButton* button() const { return static_cast<AnswerButton*>(widget()); }
};

// Asked by class name, most derived first: the widgets' own reading never sees these.
QAccessibleInterface* answerFactory(const QString& className, QObject* object)
{
    return className == QLatin1String("AnswerButton") ? new RadioAnswer(static_cast<AnswerButton*>(object)) : nullptr;
}

} // namespace

AnswerButton::AnswerButton(const QString& text, QWidget* parent)
    : QPushButton(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(answerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Once the button is an answer: what is said of it before would name a check box.
    setText(text);
    setCheckable(true);
    setAutoDefault(false);
}
