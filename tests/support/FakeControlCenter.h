/*
 * Stands in for the Control Center. Each call only stores its arguments in public fields, appends
 * them to a list or bumps a counter. Getters return fields the test may set first, such as the
 * screen sizes, and the test then reads what the logic asked for.
 */
#pragma once

#include "students/ControlCenter.h"

#include <QSet>
#include <QStringList>

#include <functional>

// A Control Center that records what the logic asks of it.
class FakeControlCenter final : public ControlCenter {
public:
    // Keeps the placement and counts calls in placed; TutorHeight() returns this height, while
    // Height() returns barHeight.
    void SetSize(int l, int t, int w, int h) override
    {
        left = l;
        top = t;
        width = w;
        height = h;
        ++placed;
    }
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int TutorHeight() const override { return height; }
    int Height() const override { return barHeight; }
    int ScreenWidth() const override { return screenWidth; }
    int UsableHeight() const override { return usableHeight; }
    void ShowStatus() override { ++statusShown; }
    void TutorMode(bool on) override { tutorMode = on; }
    void TopMost(bool on) override { topMost = on; }
    // The file is recorded even when showing fails; the result and labShown both follow
    // learningFilesExist.
    bool ShowLab(const QString& file) override
    {
        labsShown.append(file);
        labShown = learningFilesExist;
        return learningFilesExist;
    }
    void HideLab() override { labShown = false; }
    void ShowMapItem(TreeObject* object) override { shownItems.append(object); }
    void UpdateMapIcon(TreeObject* object) override { updatedIcons.append(object); }
    void SetCaption(const QString& text) override { caption = text; }
    void ShowNotice(const QString& text) override { notices.append(text); }
    // A notice is kept only when busy turns on; onBusy runs after the field is updated.
    void SetBusy(bool on, const QString& notice) override
    {
        busy = on;
        if (on)
            busyNotices.append(notice);
        if (onBusy)
            onBusy(on);
    }
    void SetTutorTimer(bool on) override { timer = on; }
    // Answers from openWindows, which the test fills.
    bool WindowExists(quint32 window) const override { return openWindows.contains(window); }
    void CloseWindow(quint32 window) override
    {
        // Any id is recorded as closed, even one that was never open.
        openWindows.remove(window);
        closedWindows.append(window);
    }
    void SetMultiUser(bool on) override { multiUser = on; }
    void ShowSplash(const QString& courseDir) override { splashShownFor.append(courseDir); splashUp = true; }
    void HideSplash() override { splashUp = false; }
    void CloseOtherWindows() override { ++otherWindowsClosed; }

    // Default geometry and sizes a test can change before the logic reads them.
    int left = 100, top = 200, width = 3000, height = 900, placed = 0, statusShown = 0;
    bool tutorMode = false, topMost = false, labShown = false, timer = false;
    bool learningFilesExist = true;
    int barHeight = 480, screenWidth = 19200, usableHeight = 14400, otherWindowsClosed = 0;
    bool multiUser = false, splashUp = false;
    QStringList splashShownFor;
    QStringList labsShown;
    QList<TreeObject*> shownItems;
    QList<TreeObject*> updatedIcons;
    QString caption;
    QStringList notices;
    bool busy = false;
    QStringList busyNotices;
    std::function<void(bool)> onBusy;
    QSet<quint32> openWindows;
    QList<quint32> closedWindows;
};
