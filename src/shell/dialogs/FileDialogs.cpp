#include "shell/dialogs/FileDialogs.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

// "*.xls" also as "*.XLS": Linux file names keep their case, course files often do not.
QString patternsFor(const QString& pattern)
{
    QStringList patterns;
    for (const QString& part : pattern.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("*.*") || part == QStringLiteral("*")) {
            patterns.append(QStringLiteral("*"));
            continue;
        }
        patterns.append(part);
        if (part.toUpper() != part)
            patterns.append(part.toUpper());
        if (part.toLower() != part)
            patterns.append(part.toLower());
    }
    patterns.removeDuplicates();
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QStringList ShellNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The dialog reads the patterns from the description's last brackets.
        QString description = parts[i].trimmed();
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
        filters.append(description + QStringLiteral(" (") + patternsFor(parts[i + 1]) + QLatin1Char(')'));
    }
    return filters;
}

Reply ShellFileDialog(const Prompt& prompt)
{
    const bool save = prompt.inputs.value(QStringLiteral("action")).toInt() == FILE_DIALOG_SAVE;
    QFileDialog dialog(nullptr, prompt.title, prompt.inputs.value(QStringLiteral("directory")).toString());
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Callers that save ask about an existing file themselves, in their own words.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = ShellNameFilters(prompt.inputs.value(QStringLiteral("filter")).toString());
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = prompt.inputs.value(QStringLiteral("filterIndex")).toInt();
        dialog.selectNameFilter(filters.value(index - 1, filters.first()));
    }
    if (save) {
        // A name typed without an extension gets the preselected kind's.
        const QStringList parts = prompt.inputs.value(QStringLiteral("filter")).toString().split(QLatin1Char('|'));
        const int index = prompt.inputs.value(QStringLiteral("filterIndex")).toInt();
        const QString pattern = parts.value(2 * (index > 0 ? index - 1 : 0) + 1);
        if (pattern.startsWith(QLatin1String("*.")) && pattern.count(QLatin1Char('*')) == 1)
            dialog.setDefaultSuffix(pattern.mid(2));
        // The callers ask themselves before they replace a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    const QString proposed = prompt.inputs.value(QStringLiteral("fileName")).toString();
    // A proposed name that is only an extension proposes no name.
    if (!QFileInfo(proposed).completeBaseName().isEmpty())
        dialog.selectFile(proposed);
    QObject::connect(&dialog, &QDialog::accepted, [] { Globals().dialogResult = 1; });
    if (UtilsShowForm(&dialog, true) != 1 || dialog.selectedFiles().isEmpty())
        return Reply{MsgBox::Cancel, {}};
    const QString chosen = dialog.selectedFiles().first();
    return Reply{MsgBox::Ok,
                 {{QStringLiteral("fileName"), chosen}, {QStringLiteral("directory"), QFileInfo(chosen).absolutePath()}}};
}
