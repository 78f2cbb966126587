/*
 * Builds a modal message box with a wrapped, selectable prompt above a centred row of buttons. The
 * kinds, captions and default position of those buttons come from the Dialogs helpers, given the
 * buttons value. Each button writes its own type into the shared Globals().dialogResult before
 * accepting. Open builds one on the stack from a Prompt and returns what UtilsShowForm gives back
 * as the Reply's button, with no outputs.
 */
#include "shell/dialogs/DBRequest.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

DBRequest::DBRequest(const QString& title, const QString& prompt, int buttons, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBRequest"));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Each "\r\n" in the prompt becomes a single "\n", so every line break in the label is one
    // newline.
    auto* request = new QLabel(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    request->setObjectName(QStringLiteral("Request"));
    request->setWordWrap(true);
    request->setTextInteractionFlags(Qt::TextSelectableByMouse);
    request->setMinimumWidth(320);
    request->setMaximumWidth(460);

    // The row keeps one width for every button, as designed, and sits in the middle.
    const QList<int> types = DialogsRequestButtons(buttons);
    const int defaultPosition = DialogsRequestDefault(buttons);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    // 88 is the least width, and any wider size hint raises it. The later loop gives every button
    // that width, so hints of 75, 102 and 90 make all three buttons 102 wide.
    int width = 88;
    for (int i = 0; i < types.size(); ++i) {
        const int type = types[i];
        auto* button = new QPushButton(DialogsRequestCaption(type), this);
        button->setObjectName(QStringLiteral("Button%1").arg(i));
        button->setProperty("type", type);
        // Auto-default lets whichever button has the focus react to Enter.
        button->setAutoDefault(true);
        // The type is captured by value, so each button writes its own type into the result and
        // not the loop's last one.
        connect(button, &QPushButton::clicked, this, [this, type] {
            Globals().dialogResult = type;
            accept();
        });
        width = std::max(width, button->sizeHint().width());
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
    for (QPushButton* button : m_buttons)
        button->setFixedWidth(width);
    // QList::value gives nullptr for a position outside the list, so a default position past the
    // last button sets no default.
    if (QPushButton* chosen = m_buttons.value(defaultPosition)) {
        chosen->setDefault(true);
        chosen->setFocus();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(request);
    layout->addLayout(row);
    // SetFixedSize keeps the window at its layout's size hint, in step with the fixed-size window
    // flag.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Reply DBRequest::Open(const Prompt& prompt)
{
    // A "buttons" entry in the prompt's inputs takes precedence over prompt.buttons.
    DBRequest window(prompt.title, prompt.text, prompt.inputs.value(QStringLiteral("buttons"), prompt.buttons).toInt());
    return Reply{UtilsShowForm(&window, true), {}};
}
