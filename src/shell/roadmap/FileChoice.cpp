#include "shell/roadmap/FileChoice.h"

#include "core/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList ShellNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file here, names without a dot too.
        if (patterns.trimmed() == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        QString description = parts[i];
        const int open = description.indexOf(QLatin1Char('('));
        if (open > 0)
            description = description.left(open).trimmed();
        filters.append(description + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return filters;
}

bool ShellChooseFile(bool save, const QString& title, const QString& filter, QString& file, const QString& directory)
{
    UtilsScreen().resetPointer();
    QFileDialog dialog(QApplication::activeModalWidget(), title, directory);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = ShellNameFilters(filter);
    dialog.setNameFilters(filters);
    if (filters.size() > 1)
        dialog.selectNameFilter(filters.at(1));
    if (save) {
        // A name typed without an extension gets the preselected kind's.
        const QStringList parts = filter.split(QLatin1Char('|'));
        const QString pattern = parts.value(3);
        if (pattern.startsWith(QLatin1String("*.")) && pattern.count(QLatin1Char('*')) == 1 && !pattern.endsWith(QLatin1Char('*')))
            dialog.setDefaultSuffix(pattern.mid(2));
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the export asks itself
    }
    // A proposed name that is only an extension proposes no name.
    if (!QFileInfo(file).completeBaseName().isEmpty())
        dialog.selectFile(file);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    file = dialog.selectedFiles().constFirst();
    return true;
}

bool ShellBrowse(const QString& file, QString& directory, const QString& filter)
{
    QString chosen = file;
    if (!ShellChooseFile(false, QStringLiteral("Browse"), filter, chosen, directory))
        return false;
    directory = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath());
    return true;
}
