#pragma once

#include <functional>
#include <optional>

class QWidget;

// What showing a dialog needs of the app bar, which keeps itself above every window
// while a lab runs: lifting and restoring that, and a repaint once a modal dialog has
// gone. The app bar installs both when it is made; empty hooks do nothing.
void ShellSetAppBarHooks(std::function<void(bool topMost)> setTopMost, std::function<void()> repaint);

// Shows `form`, modally or not, and gives the dialog result it left (1 OK, 2 cancelled,
// or a request dialog's button). Position and size are in twips; a missing width or
// height is the form's own, a missing left or top centres the form on the screen. The
// program-wide dialog result is 2 while the form shows and as it was afterwards.
int UtilsShowForm(QWidget* form, bool modal, std::optional<int> left = std::nullopt,
                  std::optional<int> top = std::nullopt, std::optional<int> width = std::nullopt,
                  std::optional<int> height = std::nullopt);
