#pragma once

#include <QString>

class TreeObject;

// What the logic asks of the Control Center window; the shell implements it.
class ControlCenter {
public:
    virtual ~ControlCenter() = default;
    // Places the bar: left, top, width and the tutor-mode height, in twips.
    virtual void SetSize(int left, int top, int width, int tutorHeight) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int TutorHeight() const = 0;
    // The bar's present height, the screen's width and the usable height above the
    // taskbar (panels), in twips: start-up places the bar at the bottom right with them.
    virtual int Height() const = 0;
    virtual int ScreenWidth() const = 0;
    virtual int UsableHeight() const = 0;
    // Refreshes the syllabus and student labels.
    virtual void ShowStatus() = 0;

    // The tutor bar with the syllabus tree (true) or the compact bar (false).
    virtual void TutorMode(bool on) = 0;
    // Kept above every window (while a lab runs).
    virtual void TopMost(bool on) = 0;
    // Shows a task's learning file; false when it cannot be shown.
    virtual bool ShowLab(const QString& file) = 0;
    virtual void HideLab() = 0;
    // Shows and selects an object in the bar's tree, or refreshes its state icon.
    virtual void ShowMapItem(TreeObject* object) = 0;
    virtual void UpdateMapIcon(TreeObject* object) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // A short note to the student that goes away by itself (a lab's checks passed).
    virtual void ShowNotice(const QString& text) = 0;
    // Shows that the program is at work (a busy pointer and `notice`, which stays until
    // the work ends) or ends that. Meant for a step that keeps the student waiting.
    virtual void SetBusy(bool on, const QString& notice) = 0;
    // The 55 ms timer whose ticks call StartupNextStep().
    virtual void SetTutorTimer(bool on) = 0;
    // Whether one of the program's own windows (a question, the results) still exists.
    virtual bool WindowExists(quint32 window) const = 0;
    // Closes such a window without it asking for the tutor's next step.
    virtual void CloseWindow(quint32 window) = 0;

    // Shows or hides the roster and login menu items.
    virtual void SetMultiUser(bool on) = 0;
    // The splash window, not modal, with the course directory's picture when it has one.
    virtual void ShowSplash(const QString& courseDir) = 0;
    virtual void HideSplash() = 0;
    // Closes every other window of the program, the last opened first (closing down).
    virtual void CloseOtherWindows() = 0;
};
