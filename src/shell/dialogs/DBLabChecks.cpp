/*
 * Builds the lab-checks window from the task name and the failed checks: a heading whose wording
 * follows the number of problems, a bulleted list of them, a line of advice and the buttons. Back
 * to the Lab rejects and leaves the global dialog result as it was, while Mark As Done Anyway,
 * built only when mayMarkDone is true, sets the global dialog result to 1 and then accepts. Open
 * reads the problems and the flag from the prompt's inputs, shows the window modally and replies
 * with what UtilsShowForm returns and no outputs.
 */
#include "shell/dialogs/DBLabChecks.h"

#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One width for heading, list and advice, so their wrapped lines keep to one column.
constexpr int kTextWidth = 440;

} // namespace

DBLabChecks::DBLabChecks(const QString& taskName, const QStringList& problems, bool mayMarkDone, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBLabChecks"));
    setWindowTitle(QStringLiteral("Check Your Work"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Only a count of exactly one reads "One thing"; any other count, zero included, takes the
    // number, e.g. three problems give "3 things in your work on ...".
    auto* heading = new QLabel(
        problems.size() == 1 ? QStringLiteral("One thing in your work on \"%1\" is not right yet:").arg(taskName)
                             : QStringLiteral("%1 things in your work on \"%2\" are not right yet:").arg(problems.size()).arg(taskName),
        this);
    heading->setObjectName(QStringLiteral("Heading"));
    heading->setWordWrap(true);
    heading->setFixedWidth(kTextWidth);

    Problems = new QListWidget(this);
    Problems->setObjectName(QStringLiteral("Problems"));
    Problems->setAccessibleName(QStringLiteral("Things to put right"));
    Problems->setWordWrap(true);
    // With wrapping on, no eliding and no horizontal scroll bar, a long problem wraps inside the
    // fixed width instead of being cut short.
    Problems->setTextElideMode(Qt::ElideNone);
    Problems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Problems->setSelectionMode(QAbstractItemView::SingleSelection);
    Problems->setSpacing(3);
    Problems->setFixedWidth(kTextWidth);
    for (const QString& problem : problems)
        Problems->addItem(QStringLiteral("\u2022 ") + problem);
    Problems->setCurrentRow(0);
    heading->setBuddy(Problems);
    // Tall enough for a few wrapped lines each, never taller than the screen needs.
    Problems->setFixedHeight(qBound(90, 22 + int(problems.size()) * 2 * Problems->fontMetrics().lineSpacing() + 8, 260));

    const QString putRight = problems.size() == 1 ? QStringLiteral("Go back to the lab to put it right, save, and choose Mark As Done again")
                                                  : QStringLiteral("Go back to the lab to put them right, save, and choose Mark As Done again");
    // The offer to mark the task done is added only when the window has the button for it.
    auto* advice = new QLabel(mayMarkDone ? putRight + QStringLiteral("; or mark the task done as it is.") : putRight + QLatin1Char('.'),
                              this);
    advice->setObjectName(QStringLiteral("Advice"));
    advice->setWordWrap(true);
    advice->setFixedWidth(kTextWidth);

    BackToLab = new QPushButton(QStringLiteral("&Back to the Lab"), this);
    BackToLab->setObjectName(QStringLiteral("BackToLab"));
    // Back to the Lab is the default, so Enter, like Escape, rejects.
    BackToLab->setDefault(true);
    BackToLab->setAutoDefault(true);
    connect(BackToLab, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    if (mayMarkDone) {
        MarkDone = new QPushButton(QStringLiteral("&Mark As Done Anyway"), this);
        MarkDone->setObjectName(QStringLiteral("MarkDone"));
        MarkDone->setAutoDefault(true);
        // The result is set before accept so that the caller reading the global result finds 1.
        connect(MarkDone, &QPushButton::clicked, this, [this] {
            Globals().dialogResult = 1;
            accept();
        });
        row->addWidget(MarkDone);
    }
    row->addWidget(BackToLab);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(Problems);
    layout->addWidget(advice);
    layout->addSpacing(4);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The list comes first, then Back to the Lab, then Mark As Done Anyway when it exists,
    // although that button sits to the left.
    setTabOrder(Problems, BackToLab);
    if (MarkDone)
        setTabOrder(BackToLab, MarkDone);
    BackToLab->setFocus();
}

Reply DBLabChecks::Open(const Prompt& prompt)
{
    // A missing "mayMarkDone" input reads as false, so the window then offers only the way back to
    // the lab.
    DBLabChecks window(prompt.text, prompt.inputs.value(QStringLiteral("problems")).toStringList(),
                       prompt.inputs.value(QStringLiteral("mayMarkDone")).toBool());
    return Reply{UtilsShowForm(&window, true), {}};
}
