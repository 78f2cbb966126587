/*
 * Builds the Locate File window: the prompt over an editable location, filled in beforehand and
 * selected, with Browse, OK and Cancel. OK sets the global dialog result to 1 and accepts, and
 * Cancel rejects. Browse hands the file name and the current location to DialogsBrowse and, when
 * that returns true, puts the directory it gives back into the location. Open builds the window
 * from the prompt's inputs, shows it modally and adds the "location" output only when the reply's
 * button is 1.
 */
#include "shell/dialogs/DBLocate.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DBLocate::DBLocate(const QString& prompt, const QString& location, const QString& file, int helpContext, QWidget* parent)
    : QDialog(parent)
    , m_file(file)
{
    setObjectName(QStringLiteral("DBLocate"));
    setWindowTitle(QStringLiteral("Locate File"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // A missing "helpContext" input reads as 0, so the window then has no help context property.
    if (helpContext > 0)
        setProperty("helpContext", helpContext);

    auto* label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    m_location = new QLineEdit(location, this);
    m_location->setObjectName(QStringLiteral("Location"));
    m_location->setAccessibleName(QStringLiteral("Location"));
    label->setBuddy(m_location);
    // The old location is selected so that typing replaces it whole.
    m_location->selectAll();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("Browse"));
    // Enter means OK even after the file browser was used.
    browse->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        Globals().dialogResult = 1;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &DBLocate::Browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(browse);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addWidget(label);
    layout->addWidget(m_location);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setFixedWidth(420);
    m_location->setFocus();
}

QString DBLocate::Location() const
{
    return m_location->text();
}

void DBLocate::Browse()
{
    // Works on copies: the location changes only when DialogsBrowse returns true, and m_file stays
    // the name the filter was made from.
    QString fileName = m_file;
    QString directory = m_location->text();
    if (DialogsBrowse(fileName, directory, DialogsLocateFilter(m_file)))
        m_location->setText(directory);
}

Reply DBLocate::Open(const Prompt& prompt)
{
    DBLocate window(prompt.text, prompt.inputs.value(QStringLiteral("location")).toString(),
                    prompt.inputs.value(QStringLiteral("file")).toString(),
                    prompt.inputs.value(QStringLiteral("helpContext")).toInt());
    Reply reply{UtilsShowForm(&window, true), {}};
    // Only a reply with button 1, the OK path, carries the location; any other reply has no
    // outputs.
    if (reply.button == 1)
        reply.outputs.insert(QStringLiteral("location"), window.Location());
    return reply;
}
