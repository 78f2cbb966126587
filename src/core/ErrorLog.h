#pragma once

#include "core/db/Statement.h"

#include <QString>
#include <functional>

// Run-time errors, by number: "Error N: text", logged (or shown in debug mode).
void UtilsReportError(int number, const QString& context = {});
// A database engine's failure logged in the engine's (or the server's) own words, with
// what was being done when it came.
void UtilsReportError(const EngineError& error, const QString& doing = {});
// The program's own consistency checks.
void UtilsDebugMessage(const QString& text);
// Shows the text (debug mode) or appends it to the error log, counting reports and
// offering to quit when they pile up.
void UtilsLogMessage(const QString& text, const QString& title);
// Errors the user must see whatever the debug switch says.
void UtilsShowError(int number, const QString& context = {});

// What answering Yes to the quit question does: close the program's windows, then
// end the program. The shell installs both; tests install recorders.
void UtilsSetQuitHandlers(std::function<void()> unloadAppBar, std::function<void()> endProgram);
// Back to the state of program start: no reports counted, window start 0, not quitting.
void UtilsResetErrorCount();
