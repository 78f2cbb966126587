#pragma once

#include "shell/help/WinHelp.h"

#include "students/ControlCenter.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class CourseObject;
class MapTree;
class NoticeWindow;
class Splash;

// The Control Center: the program's main window, a small bar at the bottom right of
// the screen with the workshop menu, the current syllabus and student and the tutor's
// buttons. While a tutor session runs it is the taller tutor bar, which shows the
// syllabus as a tree or the current task's learning file below the buttons.
//
// Positions and sizes the logic sees are in twips and describe the outer window,
// frame and caption included, as the placement rules count them.
class AppBar final : public QWidget, public ControlCenter {
    Q_OBJECT
public:
    // The tool buttons by index, as the logic and the tooltips name them.
    enum Button { MenuButton = 0, StartButton = 1, DoneButton = 2, SkipButton = 3, StopButton = 4, ButtonCount = 5 };
    // Items of the workshop menu whose windows are built elsewhere; main() connects
    // each one that exists, and an item without a routine stays disabled.
    enum class MenuItem { BrowseCourse, Syllabus, Reset, Preferences, StudentRoster, LoginStudent, HelpTopics };

    explicit AppBar(QWidget* parent = nullptr);
    ~AppBar() override;

    // ControlCenter
    void SetSize(int left, int top, int width, int tutorHeight) override;
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int TutorHeight() const override;
    int Height() const override;
    int ScreenWidth() const override;
    int UsableHeight() const override;
    void ShowStatus() override;
    void TutorMode(bool on) override;
    void TopMost(bool on) override;
    bool ShowLab(const QString& file) override;
    void HideLab() override;
    void ShowMapItem(TreeObject* object) override;
    void UpdateMapIcon(TreeObject* object) override;
    void SetCaption(const QString& caption) override;
    void ShowNotice(const QString& text) override;
    NoticeWindow* Notice() const { return m_notice; }
    void SetBusy(bool on, const QString& notice) override;
    bool Busy() const { return m_busy; }
    void SetTutorTimer(bool on) override;
    // A window of the program that has been closed (hidden) or destroyed is gone.
    bool WindowExists(quint32 window) const override;
    // Hides and deletes the window without a close event, so a window that asks for
    // the tutor's next step when the student closes it does not ask.
    void CloseWindow(quint32 window) override;
    void SetMultiUser(bool on) override;
    void ShowSplash(const QString& courseDir) override;
    void HideSplash() override;
    void CloseOtherWindows() override;

    bool IsTutorMode() const { return m_tutorMode; }
    bool IsTopMost() const { return m_topMost; }
    bool GrownUpwards() const { return m_grownUpwards; }
    // Compact height and the least height of the tutor bar, in twips.
    int CompactHeight() const;
    int MinimumTutorHeight() const;
    // The bar's least width, in twips: wider with larger text, so the names keep room.
    int MinimumWidth() const;

    void LayoutAppBar();
    // Enables or disables "Mark As Done" with its picture for that state.
    void EnableDone(bool enable);
    QIcon DonePicture(bool enabled) const { return m_donePictures[enabled ? 0 : 1]; }
    // The effect of a tool button, as a click on it has.
    void ToolButtonClick(int index);
    // Pops the workshop menu up beside ToolButton(0) without waiting for it to close.
    void ShowWorkshopMenu();
    QMenu* WorkshopMenu() const { return m_menu; }
    void SetMenuRoutine(MenuItem item, std::function<void()> routine);
    // The splash window modally with its OK button.
    void ShowAbout();
    void MinimizeAll();
    // Help context of the window in its present shape.
    int HelpContextID() const { return m_helpContext; }
    MapTree* Map() const { return m_map; }
    // Called once when the bar is closed, before it goes: the program's closing down.
    void SetCloseRoutine(std::function<void()> routine) { m_closeRoutine = std::move(routine); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeControls();
    void showNoticeWindow(const QString& text, bool untilDismissed);
    void makeMenu();
    QAction* addItem(QMenu* menu, const QString& text, const char* name);
    void measureFrame();
    // Moves and sizes the outer window, in twips, without laying out again.
    void placeOuter(int leftTwips, int topTwips, int widthTwips, int heightTwips);
    void layoutControls();
    void fitViewer();
    void fitViewerAfterDrag();
    void restoreAfterMinimizeAll();
    void startTutor();
    void markAsSkipped();
    void showLabSolution();
    void showProgressReport();
    void runTutorial(int index);
    void updateMenuItems();
    void mapNodeClicked(QTreeWidgetItem* node);
    void mapNodeDoubleClicked(QTreeWidgetItem* node);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QRect availableArea() const;
    int twipsX() const;
    int twipsY() const;
    int captionHeight() const;
    // The height of the row of buttons and names, in pixels.
    int bandHeight() const;

    std::array<QToolButton*, ButtonCount> m_buttons{};
    std::array<QWidget*, 2> m_toolbars{};
    QFrame* m_syllabusFrame = nullptr;
    QLabel* m_syllabusCaption = nullptr;
    QLabel* m_syllabusName = nullptr;
    QFrame* m_studentFrame = nullptr;
    QLabel* m_studentCaption = nullptr;
    QLabel* m_studentName = nullptr;
    MapTree* m_map = nullptr;
    QFrame* m_helpFrame = nullptr;
    // The learning file's viewer inside the help frame.
    WinHelp m_help;
    QTimer* m_tutorTimer = nullptr;
    QTimer* m_resizeTimer = nullptr;
    NoticeWindow* m_notice = nullptr;
    bool m_busy = false;
    QString m_busyNotice;
    QMenu* m_menu = nullptr;
    QAction* m_labSolution = nullptr;
    QAction* m_multiUserSeparator = nullptr;
    QAction* m_roster = nullptr;
    QAction* m_login = nullptr;
    QHash<MenuItem, QAction*> m_laterItems;
    QHash<MenuItem, std::function<void()>> m_routines;
    std::array<QIcon, 2> m_donePictures;
    QPointer<Splash> m_splash;
    std::function<void()> m_closeRoutine;
    // The program's other windows in the order they were first shown.
    QList<QPointer<QWidget>> m_shownWindows;

    bool m_tutorMode = false;
    bool m_suppressLayout = false;
    bool m_topMost = false;
    bool m_grownUpwards = false;
    bool m_minimizedAll = false;
    bool m_closing = false;
    int m_visibleToolbar = 0;
    // Outer size less client size, in pixels, measured once the window manager framed us.
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    // The outer size last given to the bar, in twips.
    QSize m_placedSize;
    int m_tutorHeight = 0;
    int m_helpContext = 1046;
    CourseObject* m_currentObject = nullptr;
    QTreeWidgetItem* m_currentNode = nullptr;
};
