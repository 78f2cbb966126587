#pragma once

#include "core/Screen.h"

#include <QStringList>

// The desktop's file dialog for the file prompts of the logic.
Reply ShellFileDialog(const Prompt& prompt);
// A filter of description and pattern pairs ("All Files (*.*)|*.*|Spreadsheet (*.xls)|*.xls")
// as the file dialog's name filters. "*.*" matches every name, and patterns match
// without regard to letter case.
QStringList ShellNameFilters(const QString& filter);
