#pragma once

class QWidget;

// While a lab runs, the student works in the lab's program: when a window of the
// workshop closes and none but the Control Center `bar` is left, the keyboard focus
// goes back to the lab's program window instead of staying with the workshop.
void ShellReturnFocusToLab(QWidget* bar);
