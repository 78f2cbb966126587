/*
 * Builds and manages the program's main bar: a row with a menu button, the syllabus and student
 * names, and one of two toolbars. In tutor mode the bar grows, and below the row it shows either a
 * syllabus map or a learning-file viewer. Positions and sizes are handled in twips and converted
 * with the global twips per pixel. Outer sizes include the window frame, which measureFrame learns
 * only after the bar is shown; placeOuter and LayoutAppBar cooperate through m_suppressLayout so
 * that their own moves do not re-enter. Menu items run routines looked up at click time, which
 * SetMenuRoutine may replace. An application event filter records each window shown, for
 * CloseOtherWindows.
 */
#include "shell/appbar/AppBar.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "course/Course.h"
#include "shell/ShellWindows.h"
#include "shell/ShowForm.h"
#include "shell/TextScale.h"
#include "shell/dialogs/GeneralDialogs.h"
#include "shell/help/HelpBrowser.h"
#include "shell/help/HelpLaunch.h"
#include "shell/ThemeColours.h"
#include "shell/appbar/AppBarPictures.h"
#include "shell/appbar/LabFocus.h"
#include "shell/appbar/NoticeWindow.h"
#include "shell/appbar/Splash.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/roadmap/RoadmapWindows.h"
#include "students/Startup.h"
#include "students/StartupTutor.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// The bar as designed, in twips.
constexpr int kDesignWidth = 5010;
// The least outer width, in twips, before scaling by text size.
constexpr int kMinimumWidth = 3000;
constexpr int kButton = 465;
constexpr int kButtonStep = 495;
// Toolbar 0 holds the start button alone. Toolbar 1 holds done, skip and stop: two steps of 495
// plus one button of 465 end at 1455, which fits within 1470.
constexpr int kToolbarWidth[2] = {465, 1470};
// Extra height in tutor mode above the compact height, in twips; MinimumTutorHeight adds it.
constexpr int kTutorExtra = 930;
constexpr int kTreeGap = 30;
constexpr int kStartTutorHeight = 5250;
// The name labels' offset inside their frames, in pixels.
constexpr int kLabelOffset = 4;

// Values stored in the helpContext property: the first for the compact bar, the second in tutor
// mode.
constexpr int kHelpCompact = 1046;
constexpr int kHelpTutor = 1078;

// Tooltip and accessible name of each button, in button index order.
const char* const kTags[AppBar::ButtonCount] = {"Workshop Menu", "Start Tutor", "Mark As Done", "Mark As Skipped", "Stop Tutor"};

// Integer division truncates. At 15 twips per pixel, 465 twips is 31 pixels; at 10 it is 46. A
// rate that is not positive falls back to 15.
int pixels(int twips, int twipsPerPixel)
{
    return twips / (twipsPerPixel > 0 ? twipsPerPixel : 15);
}

// The platform name "xcb" is Qt's X11 backend.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A plain widget is a "filler" to a screen reader; the bar is the program's main window,
// read by its title, which names the course and the task.
QAccessibleInterface* appBarAccessible(const QString& className, QObject* object)
{
    // Returning nullptr leaves every other class to Qt's remaining factories.
    if (className == QLatin1String("AppBar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

AppBar::AppBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppBar"));
    // The static's initialiser runs once per process, so the factory is installed once however
    // many bars are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(appBarAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The global title stands until SetCaption replaces it.
    setWindowTitle(Globals().appTitle);
    // The bar takes the desktop's colours: a fixed grey left light theme text unreadable.
    setAutoFillBackground(true);
    // Its tools name themselves while the lab program is active, when they matter most.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The remembered tutor-mode height starts at the designed 5250 twips; SetSize and LayoutAppBar
    // change it later.
    m_tutorHeight = kStartTutorHeight;
    setProperty("helpContext", m_helpContext);
    makeControls();
    makeMenu();

    // While running, this timer advances the tutor's start-up one step every 55 ms; SetTutorTimer
    // starts and stops it.
    m_tutorTimer = new QTimer(this);
    m_tutorTimer->setObjectName(QStringLiteral("TutorTimer"));
    m_tutorTimer->setInterval(55);
    connect(m_tutorTimer, &QTimer::timeout, this, [] { StartupNextStep(); });

    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setObjectName(QStringLiteral("ResizeTimer"));
    // During a resize this timer polls every 110 ms until the left mouse button is up;
    // fitViewerAfterDrag then stops it.
    m_resizeTimer->setInterval(110);
    connect(m_resizeTimer, &QTimer::timeout, this, &AppBar::fitViewerAfterDrag);

    // Start-up places a new student's bar at the size it has here: the designed width,
    // grown with the text as the names in it are.
    resize(pixels(qRound(kDesignWidth * TextScale::Of(this)), twipsX()), pixels(kButton + 15, twipsY()));
    // This pixel minimum counts no frame yet. measureFrame subtracts the frame once it is known.
    setMinimumWidth(pixels(MinimumWidth(), twipsX()));
    layoutControls();

    // The hooks capture this. The destructor clears them, so ShowForm never calls a destroyed bar.
    ShellSetAppBarHooks([this](bool on) { TopMost(on); }, [this] { repaint(); });
    ShellReturnFocusToLab(this);
    // The native window id is given out only on X11 and only once a native window exists;
    // otherwise the provider returns 0.
    UtilsSetAppBarWindow([this]() -> WindowHandle { return onX11() && windowHandle() ? WindowHandle(winId()) : 0; });
    // Every object's events reach eventFilter, which records shown windows.
    qApp->installEventFilter(this);
}

AppBar::~AppBar()
{
    qApp->removeEventFilter(this);
    ShellSetAppBarHooks({}, {});
    UtilsSetAppBarWindow({});
    if (Workshop().appBar == this)
        Workshop().appBar = nullptr;
    // Pops the busy cursor that SetBusy(true) pushed, so it does not outlive the bar.
    if (m_busy)
        QApplication::restoreOverrideCursor();
    delete m_splash;
}

void AppBar::makeControls()
{
    // The menu picture is drawn against the current button colour, and changeEvent redraws it when
    // the palette changes.
    const QIcon pictures[ButtonCount] = {AppBarPictures::Menu(palette().color(QPalette::Button)), AppBarPictures::StartTutor(), AppBarPictures::MarkDone(true),
                                         AppBarPictures::MarkSkipped(), AppBarPictures::StopTutor()};
    // Index 0 is the picture for an enabled Done button and 1 for a disabled one, as EnableDone
    // picks.
    m_donePictures = {AppBarPictures::MarkDone(true), AppBarPictures::MarkDone(false)};

    for (int i = 0; i < 2; ++i) {
        m_toolbars[i] = new QWidget(this);
        m_toolbars[i]->setObjectName(QStringLiteral("Toolbar%1").arg(i));
    }
    for (int i = 0; i < ButtonCount; ++i) {
        // The menu button sits on the bar itself, the start button on toolbar 0 and the other
        // three on toolbar 1. Swapping toolbars therefore swaps the button set.
        QWidget* host = i == MenuButton ? this : m_toolbars[i == StartButton ? 0 : 1];
        auto* button = new QToolButton(host);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(i));
        const QString tag = QString::fromLatin1(kTags[i]);
        button->setToolTip(tag);
        button->setAccessibleName(tag);
        button->setIcon(pictures[i]);
        button->setFocusPolicy(Qt::StrongFocus);
        // Each click is dispatched by index through ToolButtonClick.
        connect(button, &QToolButton::clicked, this, [this, i] { ToolButtonClick(i); });
        m_buttons[i] = button;
    }
    // The compact set shows first; TutorMode swaps the toolbars.
    m_toolbars[1]->hide();

    auto makeFrame = [this](const QString& name, const QString& caption, const QString& captionName, const QString& valueName,
                            QLabel*& captionLabel, QLabel*& valueLabel) {
        auto* frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::NoFrame);
        captionLabel = new QLabel(caption, frame);
        captionLabel->setObjectName(captionName);
        QFont small = captionLabel->font();
        // The caption uses three quarters of the font size, never below 6 points. The floor also
        // covers a pixel-sized font, whose point size reads as -1.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
        captionLabel->setFont(small);
        QPalette muted = captionLabel->palette();
        muted.setColor(QPalette::WindowText, ThemeColours::MutedText(muted));
        captionLabel->setPalette(muted);
        valueLabel = new QLabel(frame);
        valueLabel->setObjectName(valueName);
        QFont bold = valueLabel->font();
        bold.setBold(true);
        valueLabel->setFont(bold);
        // The caption in sentence case, for example "SYLLABUS" becomes "Syllabus"; ShowStatus puts
        // it before the name a screen reader hears.
        valueLabel->setProperty("caption", caption.at(0) + caption.mid(1).toLower());
        valueLabel->setAccessibleName(valueLabel->property("caption").toString() + QStringLiteral(": "));
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        return frame;
    };
    m_syllabusFrame = makeFrame(QStringLiteral("SyllabusFrame"), QStringLiteral("SYLLABUS"), QStringLiteral("Label1"),
                                QStringLiteral("AppSyllabus"), m_syllabusCaption, m_syllabusName);
    m_studentFrame = makeFrame(QStringLiteral("StudentFrame"), QStringLiteral("STUDENT"), QStringLiteral("StudentLabel"),
                               QStringLiteral("AppStudent"), m_studentCaption, m_studentName);

    m_map = new MapTree(this);
    m_map->setObjectName(QStringLiteral("Map"));
    m_map->setAccessibleName(QStringLiteral("Syllabus"));
    m_map->SetImageSet(MapImages::ViewSet);
    m_map->SetExpandOptions(false, false);
    m_map->hide();
    connect(m_map, &MapTree::nodeClicked, this, &AppBar::mapNodeClicked);
    connect(m_map, &MapTree::nodeDoubleClicked, this, &AppBar::mapNodeDoubleClicked);

    m_helpFrame = new QFrame(this);
    m_helpFrame->setObjectName(QStringLiteral("HelpFrame"));
    m_helpFrame->hide();

    // Tab runs through the buttons in index order and then into the map. ShowLab later links the
    // stop button to the viewer instead.
    setTabOrder(m_buttons[MenuButton], m_buttons[StartButton]);
    setTabOrder(m_buttons[StartButton], m_buttons[DoneButton]);
    setTabOrder(m_buttons[DoneButton], m_buttons[SkipButton]);
    setTabOrder(m_buttons[SkipButton], m_buttons[StopButton]);
    setTabOrder(m_buttons[StopButton], m_map);
    // Done starts disabled, showing its disabled picture.
    EnableDone(false);
}

QAction* AppBar::addItem(QMenu* menu, const QString& text, const char* name)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void AppBar::makeMenu()
{
    m_menu = new QMenu(QStringLiteral("MainMenu"), this);
    m_menu->setObjectName(QStringLiteral("MenuMain"));

    QMenu* course = m_menu->addMenu(QStringLiteral("&Course"));
    course->setObjectName(QStringLiteral("MenuCourse"));
    // These items run whatever routine is registered for them when clicked, so other code can
    // replace a routine after the menu is built.
    m_laterItems.insert(MenuItem::BrowseCourse, addItem(course, QStringLiteral("&Browse Course..."), "MenuBrowse"));
    m_laterItems.insert(MenuItem::Syllabus, addItem(course, QStringLiteral("&Syllabus..."), "MenuSyllabus"));
    m_laterItems.insert(MenuItem::Reset, addItem(course, QStringLiteral("&Reset..."), "MenuReset"));
    course->addSeparator();
    m_labSolution = addItem(course, QStringLiteral("Show &Lab Solution"), "MenuLabSolution");
    connect(m_labSolution, &QAction::triggered, this, &AppBar::showLabSolution);

    QMenu* student = m_menu->addMenu(QStringLiteral("&Student"));
    student->setObjectName(QStringLiteral("MenuStudent"));
    m_laterItems.insert(MenuItem::Preferences, addItem(student, QStringLiteral("&Preferences..."), "MenuPreferences"));
    QAction* report = addItem(student, QStringLiteral("Progress &Report..."), "MenuProgressReport");
    connect(report, &QAction::triggered, this, &AppBar::showProgressReport);
    // Kept so that SetMultiUser can show or hide the separator together with the roster and login
    // items.
    m_multiUserSeparator = student->addSeparator();
    m_roster = addItem(student, QStringLiteral("&Student Roster..."), "MenuRoster");
    m_login = addItem(student, QStringLiteral("&Login Student..."), "MenuLogin");
    m_laterItems.insert(MenuItem::StudentRoster, m_roster);
    m_laterItems.insert(MenuItem::LoginStudent, m_login);

    QMenu* help = m_menu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    m_laterItems.insert(MenuItem::HelpTopics, addItem(help, QStringLiteral("&Help Topics..."), "MenuHelpTopics"));
    QMenu* tutorials = help->addMenu(QStringLiteral("&Tutorials"));
    tutorials->setObjectName(QStringLiteral("MenuTutorials"));
    const char* const tutorialItems[] = {"&Learning Strategy", "&Operational Brush Up", "&Using the Roadmap", "&Performing Labs"};
    for (int i = 0; i < 4; ++i) {
        QAction* item = addItem(tutorials, QString::fromLatin1(tutorialItems[i]), "MenuTutorial");
        // Each item gets its own name, MenuTutorial1 to MenuTutorial4, which updateMenuItems
        // matches by prefix.
        item->setObjectName(QStringLiteral("MenuTutorial%1").arg(i + 1));
        // runTutorial turns item i + 1 into tutorial 5000 + i + 1, so the first item asks for
        // 5001.
        connect(item, &QAction::triggered, this, [this, i] { runTutorial(i + 1); });
    }
    help->addSeparator();
    QAction* about = addItem(help, QStringLiteral("&About"), "MenuAbout");
    connect(about, &QAction::triggered, this, &AppBar::ShowAbout);

    m_menu->addSeparator();
    QAction* minimize = addItem(m_menu, QStringLiteral("&Minimize All"), "MenuMinimizeAll");
    connect(minimize, &QAction::triggered, this, &AppBar::MinimizeAll);
    QAction* exit = addItem(m_menu, QStringLiteral("E&xit"), "MenuExit");
    // Exit closes the bar, which goes through closeEvent.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    for (auto it = m_laterItems.cbegin(); it != m_laterItems.cend(); ++it) {
        const MenuItem item = it.key();
        // The routine is looked up when triggered, so one set or cleared later takes effect
        // without reconnecting. An empty routine does nothing.
        connect(it.value(), &QAction::triggered, this, [this, item] {
            const auto routine = m_routines.value(item);
            if (!routine)
                return;
            // Resetting progress under a running session would pull the ground from under it.
            if (item == MenuItem::Reset && !StartupConfirmStopTutor())
                return;
            routine();
        });
    }
    // Enabled states are worked out again each time the menu opens, because course, tutor and
    // assistant state change in between.
    connect(m_menu, &QMenu::aboutToShow, this, &AppBar::updateMenuItems);
    m_routines.insert(MenuItem::BrowseCourse, [] { ShellShowRoadmap(1, false); });
    m_routines.insert(MenuItem::Syllabus, [] { ShellShowSyllabusDialog(); });
    m_routines.insert(MenuItem::Reset, [] { ShellShowRoadmap(4, true); });
    m_routines.insert(MenuItem::Preferences, [] { ShellShowPreferences(); });
    // The roster and login routines are plain functions, used without a wrapper.
    m_routines.insert(MenuItem::StudentRoster, StartupRosterMenu);
    m_routines.insert(MenuItem::LoginStudent, StartupLoginMenu);
    m_routines.insert(MenuItem::HelpTopics, [] { HelpOpenWindow(HelpUserGuide()); });
    // The roster and login items stay hidden until multi-user is switched on.
    SetMultiUser(false);
    updateMenuItems();
}

void AppBar::updateMenuItems()
{
    for (auto it = m_laterItems.cbegin(); it != m_laterItems.cend(); ++it)
        it.value()->setEnabled(bool(m_routines.value(it.key())));
    m_labSolution->setEnabled(m_tutorMode);
    const bool courseLoaded = Workshop().CourseLoaded && Workshop().CurrentCourse;
    // findChild searches the whole menu tree, so the report item in the Student submenu is found
    // by its name.
    m_menu->findChild<QAction*>(QStringLiteral("MenuProgressReport"))->setEnabled(courseLoaded);
    const bool assistant = bool(Workshop().CurrentAssistant);
    for (QAction* item : m_menu->findChildren<QAction*>()) {
        // Tutorial items are enabled only while a current assistant exists.
        if (item->objectName().startsWith(QStringLiteral("MenuTutorial")) && item->objectName() != QStringLiteral("MenuTutorials"))
            item->setEnabled(assistant);
    }
}

void AppBar::SetMenuRoutine(MenuItem item, std::function<void()> routine)
{
    m_routines.insert(item, std::move(routine));
    updateMenuItems();
}

// ---- placement -------------------------------------------------------------------

int AppBar::twipsX() const
{
    // Falls back to 15 while the global is not positive, for example before ShellInitScreenGlobals
    // has run or when it failed.
    return Globals().twipsPerPixelX > 0 ? Globals().twipsPerPixelX : 15;
}

int AppBar::twipsY() const
{
    return Globals().twipsPerPixelY > 0 ? Globals().twipsPerPixelY : 15;
}

QRect AppBar::availableArea() const
{
    // Uses the available geometry of the bar's own screen, else the primary screen; 800×600 when
    // there is no screen at all.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

int AppBar::captionHeight() const
{
    // The style's title bar height converted to twips: for example, 20 px at 15 gives 300.
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) * twipsY();
}

int AppBar::Left() const
{
    // Left, Top, Width and Height use the frame geometry, so they include the window frame and
    // title bar.
    return frameGeometry().x() * twipsX();
}

int AppBar::Top() const
{
    return frameGeometry().y() * twipsY();
}

int AppBar::Width() const
{
    return frameGeometry().width() * twipsX();
}

int AppBar::Height() const
{
    return frameGeometry().height() * twipsY();
}

int AppBar::TutorHeight() const
{
    return m_tutorHeight;
}

int AppBar::ScreenWidth() const
{
    const QRect area = availableArea();
    // The right edge of the available area, not its width: an area from x 0 to 1920 at 15 gives
    // 28800. UsableHeight gives the bottom edge the same way.
    return (area.x() + area.width()) * twipsX();
}

int AppBar::UsableHeight() const
{
    const QRect area = availableArea();
    return (area.y() + area.height()) * twipsY();
}

int AppBar::CompactHeight() const
{
    // The band plus the measured vertical frame, plus 15 twips (one pixel at 15 twips per pixel).
    return (bandHeight() + m_frameHeight) * twipsY() + 15;
}

int AppBar::bandHeight() const
{
    // As designed, unless large text needs more room for a caption and its name.
    const int names = 1 + m_syllabusCaption->sizeHint().height() + m_syllabusName->fontMetrics().height();
    // The 1 matches the one-pixel margin above the caption that placeLabels leaves.
    return std::max(pixels(kButton, twipsY()), names);
}

int AppBar::MinimumTutorHeight() const
{
    // The tutor-mode height never falls below the compact height plus 930 twips.
    return CompactHeight() + kTutorExtra;
}

int AppBar::MinimumWidth() const
{
    // Scales 3000 twips by the text size: 12-point text (×4/3) gives 4000.
    return qRound(kMinimumWidth * TextScale::Of(this));
}

void AppBar::measureFrame()
{
    // Frame sizes mean something only for a shown, non-minimised window.
    if (!isVisible() || isMinimized())
        return;
    const QRect outer = frameGeometry();
    const int frameWidth = std::max(0, outer.width() - width());
    const int frameHeight = std::max(0, outer.height() - height());
    // Returns early when the frame is unchanged, so the moves and resizes that this method's own
    // placement causes stop here.
    if (frameWidth == m_frameWidth && frameHeight == m_frameHeight)
        return;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    // The least width counts the frame, as every size of the bar does.
    setMinimumWidth(std::max(1, pixels(MinimumWidth(), twipsX()) - m_frameWidth));
    // The window manager frames the bar only once it is shown: the bar keeps the
    // bottom edge it was placed with (above the panel), the compact bar growing by the
    // caption it now has.
    if (!m_suppressLayout && m_placedSize.isValid()) {
        // For example, a bar placed with top 9000 and height 600 twips before it had a frame,
        // which then gains a 20 px caption at 15: the compact height grows by 300, so the new top
        // is 9000 + 600 − 900 = 8700 and the bottom stays at 9600.
        const int bottom = Top() + m_placedSize.height();
        const int height = m_tutorMode ? m_placedSize.height() : CompactHeight();
        placeOuter(Left(), bottom - height, m_placedSize.width(), height);
        LayoutAppBar();
    }
}

void AppBar::placeOuter(int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    // Guards layout while the bar moves and resizes itself, so the events raised here do not
    // re-enter LayoutAppBar or measureFrame's re-placement. The earlier value is restored, so a
    // nested call keeps its caller's guard.
    const bool suppressed = m_suppressLayout;
    m_suppressLayout = true;
    // Records the outer size that was asked for, which measureFrame uses to keep the bottom edge.
    m_placedSize = QSize(widthTwips, heightTwips);
    move(pixels(leftTwips, twipsX()), pixels(topTwips, twipsY()));
    // Qt sizes the client area, so the measured frame is taken off. For example, 5010 twips at 15
    // is 334 px; minus an 8 px frame that leaves 326.
    resize(std::max(1, pixels(widthTwips, twipsX()) - m_frameWidth), std::max(1, pixels(heightTwips, twipsY()) - m_frameHeight));
    m_suppressLayout = suppressed;
}

void AppBar::SetSize(int left, int top, int width, int tutorHeight)
{
    // Caps left and top at 15 pixels before the available area's right and bottom edges, so a
    // corner of the bar stays reachable. Negative values pass unchanged.
    const int x = std::min(left, ScreenWidth() - 15 * twipsX());
    const int y = std::min(top, UsableHeight() - 15 * twipsY());
    const int w = std::max(width, MinimumWidth());
    int h;
    // In compact mode the tutor height is still remembered for the next tutor mode, while the bar
    // takes the compact height.
    if (m_tutorMode) {
        m_tutorHeight = std::max(tutorHeight, MinimumTutorHeight());
        h = m_tutorHeight;
    } else {
        m_tutorHeight = std::max(tutorHeight, CompactHeight() + kTutorExtra);
        h = CompactHeight();
    }
    placeOuter(x, y, w, h);
    LayoutAppBar();
    update();
}

void AppBar::TutorMode(bool on)
{
    m_tutorMode = on;
    // The toolbars swap first, so the right buttons show even when filling the map fails.
    m_toolbars[m_visibleToolbar]->hide();
    m_visibleToolbar = on ? 1 : 0;
    m_toolbars[m_visibleToolbar]->show();
    // The outer bottom before any change, in twips; both branches place the bar relative to it.
    const int bottom = Top() + Height();
    if (on) {
        EnableDone(false);
        m_helpFrame->hide();
        m_map->show();
        const Syllabus* syllabus = Workshop().CurrentSyllabus.get();
        // When the map cannot be filled, the bar skips the upward placement and the help context
        // change. LayoutAppBar then grows it from its current top to at least the minimum tutor
        // height.
        if (!MapFillTree(m_map, MapImages::ViewSet, syllabus ? syllabus->List : QList<TreeObject*>())) {
            m_labSolution->setEnabled(true);
            LayoutAppBar();
            return;
        }
        const int height = std::max(m_tutorHeight, MinimumTutorHeight());
        // Grows upwards only when growing down would pass the usable bottom and the new top would
        // stay less than one caption height above the screen's top. For example, a bottom of 16000
        // and a height of 6000 give a top of 10000.
        m_grownUpwards = Top() + height > UsableHeight() && bottom - height > -captionHeight();
        placeOuter(Left(), m_grownUpwards ? bottom - height : Top(), Width(), height);
        m_helpContext = kHelpTutor;
    } else {
        // Leaving tutor mode quits a running learning-file viewer first.
        if (m_help.Running())
            HideLab();
        if (m_grownUpwards) {
            // Back where the compact bar was, but never so low that its caption leaves the screen.
            const int top = std::min(bottom - CompactHeight(), UsableHeight() - captionHeight());
            placeOuter(Left(), top, Width(), CompactHeight());
            m_grownUpwards = false;
        } else {
            placeOuter(Left(), Top(), Width(), CompactHeight());
        }
        m_map->hide();
        m_helpFrame->hide();
        // Clears the map selection; the map is filled again the next time tutor mode starts.
        m_currentObject = nullptr;
        m_currentNode = nullptr;
        m_helpContext = kHelpCompact;
    }
    m_labSolution->setEnabled(on);
    setProperty("helpContext", m_helpContext);
    LayoutAppBar();
}

void AppBar::LayoutAppBar()
{
    // Skipped while placeOuter is running or the bar is minimised, when the sizes are not the
    // bar's own.
    if (m_suppressLayout || isMinimized())
        return;
    // A maximised or full-screen bar keeps the size the window manager gave it; only its controls
    // are laid out.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const int heightWanted = m_tutorMode ? std::max(Height(), MinimumTutorHeight()) : CompactHeight();
        const int widthWanted = std::max(Width(), MinimumWidth());
        // Places the bar only when the pixel size differs, so a resizeEvent caused by the
        // placement ends here instead of looping.
        if (pixels(heightWanted, twipsY()) != frameGeometry().height() || pixels(widthWanted, twipsX()) != frameGeometry().width())
            placeOuter(Left(), Top(), widthWanted, heightWanted);
    }
    layoutControls();
    // In tutor mode a size the user drags to becomes the remembered tutor height.
    if (m_tutorMode)
        m_tutorHeight = Height();
    // The record measureFrame uses to keep the bottom edge.
    m_placedSize = QSize(Width(), Height());
}

void AppBar::layoutControls()
{
    const int button = pixels(kButton, twipsX());
    // The row of buttons and names; with large text the buttons sit in its middle.
    const int band = bandHeight();
    // Centres the buttons in the band: a 40 px band with a 31 px button gives a top of 4.
    const int buttonTop = (band - button) / 2;
    const int clientWidth = width();
    m_buttons[MenuButton]->setGeometry(0, buttonTop, button, button);

    QWidget* toolbar = m_toolbars[m_visibleToolbar];
    // The visible toolbar is right-aligned in the band.
    const int toolbarWidth = pixels(kToolbarWidth[m_visibleToolbar], twipsX());
    toolbar->setGeometry(clientWidth - toolbarWidth, buttonTop, toolbarWidth, button);
    // Button geometry is relative to its toolbar, so both toolbars start their buttons at x 0.
    m_buttons[StartButton]->setGeometry(0, 0, button, button);
    for (int i = DoneButton; i <= StopButton; ++i)
        m_buttons[i]->setGeometry(pixels((i - DoneButton) * kButtonStep, twipsX()), 0, button, button);

    // Caption above, name below, both inside a frame as tall as the row.
    auto placeLabels = [band](QFrame* frame, QLabel* caption, QLabel* value) {
        // The name fills the band below its caption, with widths clamped at 0 for a very narrow
        // frame.
        const int captionHeight = caption->sizeHint().height();
        caption->setGeometry(kLabelOffset, 1, std::max(0, frame->width() - kLabelOffset), captionHeight);
        value->setGeometry(kLabelOffset, captionHeight, std::max(0, frame->width() - 2 * kLabelOffset),
                           std::max(0, band - captionHeight));
    };
    const QString student = m_studentName->property("fullText").toString();
    // The student frame takes the wider of its caption and its full name, so that name is never
    // cut; the syllabus frame takes the room that remains.
    const int studentWidth = std::max(m_studentCaption->sizeHint().width() + kLabelOffset + 1,
                                      m_studentName->fontMetrics().horizontalAdvance(student) + 2 * kLabelOffset);
    // Leaves a 2 px gap before the toolbar.
    const int studentLeft = clientWidth - toolbarWidth - 2 - studentWidth;
    m_studentFrame->setGeometry(studentLeft, 0, studentWidth, band);
    m_studentName->setText(student);
    placeLabels(m_studentFrame, m_studentCaption, m_studentName);

    const int syllabusLeft = button + 4;
    // Runs from just right of the menu button to 2 px before the student frame, never below zero
    // width.
    m_syllabusFrame->setGeometry(syllabusLeft, 0, std::max(0, studentLeft - 2 - syllabusLeft), band);
    placeLabels(m_syllabusFrame, m_syllabusCaption, m_syllabusName);
    // A long syllabus name is shortened to fit; the whole name is its tooltip.
    const QString syllabus = m_syllabusName->property("fullText").toString();
    // Shortened only after placeLabels has set the label's width.
    m_syllabusName->setText(m_syllabusName->fontMetrics().elidedText(syllabus, Qt::ElideRight, m_syllabusName->width()));
    m_syllabusName->setToolTip(syllabus);

    if (m_tutorMode) {
        // The map and the help frame share the area below the band plus a 30-twip gap (2 px at
        // 15).
        const int top = band + pixels(kTreeGap, twipsY());
        const QRect below(0, top, clientWidth, std::max(0, height() - top));
        m_map->setGeometry(below);
        m_helpFrame->setGeometry(below);
        if (m_helpFrame->isVisible() && m_help.Running()) {
            // With full-window dragging, fitting waits on the resize timer until the mouse is
            // released; otherwise the viewer is fitted at once.
            if (Workshop().DragFullWindows)
                m_resizeTimer->start();
            else
                fitViewer();
        }
    }
}

void AppBar::fitViewer()
{
    m_help.SizeToParent();
}

void AppBar::fitViewerAfterDrag()
{
    // Fitting the viewer at every step of a drag would make it flicker: wait for the drop.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    m_resizeTimer->stop();
    fitViewer();
}

void AppBar::ShowStatus()
{
    const WorkshopState& w = Workshop();
    // Both names are empty while no student is logged in.
    const QString syllabus = w.StudentLoggedIn && w.CurrentSyllabus ? w.CurrentSyllabus->Name : QString();
    const QString student = w.StudentLoggedIn && w.CurrentStudent ? w.CurrentStudent->ID : QString();
    // Kept as properties; layoutControls reads fullText and sets the shown text, which may be
    // shortened.
    m_syllabusName->setProperty("fullText", syllabus);
    m_studentName->setProperty("fullText", student);
    // A screen reader hears the whole name, which the bar may shorten, after what it is.
    for (QLabel* label : {m_syllabusName, m_studentName})
        label->setAccessibleName(label->property("caption").toString() + QStringLiteral(": ") + label->property("fullText").toString());
    LayoutAppBar();
}

void AppBar::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void AppBar::ShowNotice(const QString& text)
{
    showNoticeWindow(text, false);
}

void AppBar::showNoticeWindow(const QString& text, bool untilDismissed)
{
    // Made on first use and reused, with the bar as its parent.
    if (!m_notice)
        m_notice = new NoticeWindow(this);
    m_notice->Show(text, frameGeometry(), availableArea(), untilDismissed);
}

// The notice stays up as long as the work: it must not time out under a slow check.
// The step's own waits let the events in, but only those that are no input, so that
// the notice is drawn even before the first of them.
void AppBar::SetBusy(bool on, const QString& notice)
{
    // A repeated call with the same state is ignored, so each busy span pushes and pops the
    // override cursor only once.
    if (on == m_busy)
        return;
    m_busy = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyNotice = notice;
        if (!notice.isEmpty())
            showNoticeWindow(notice, true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QApplication::restoreOverrideCursor();
    // A notice shown since (a lab that passed) is left to its own time.
    if (m_notice && !m_busyNotice.isEmpty() && m_notice->text() == m_busyNotice)
        m_notice->Dismiss();
    m_busyNotice.clear();
}

// ---- the tutor's side ------------------------------------------------------------

void AppBar::TopMost(bool on)
{
    // Asking for the current state does nothing.
    if (on == m_topMost)
        return;
    m_topMost = on;
    // Through the native window, so that the bar neither moves nor is mapped again.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void AppBar::EnableDone(bool enable)
{
    m_buttons[DoneButton]->setEnabled(enable);
    // The done picture follows the enabled state.
    m_buttons[DoneButton]->setIcon(m_donePictures[enable ? 0 : 1]);
}

bool AppBar::ShowLab(const QString& file)
{
    // An empty path fails quietly, leaving the bar as it was.
    if (file.isEmpty())
        return false;
    if (!m_tutorMode) {
        UtilsDebugMessage(QStringLiteral("Shouldn't be showing help when not in tutor mode."));
        return false;
    }
    // The help frame replaces the map before the file is checked; on failure HideLab puts the map
    // back.
    m_helpFrame->show();
    m_map->hide();
    // The tutor tells the student itself about a learning file that cannot be read.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
        HideLab();
        return false;
    }
    // A running viewer switches file in place; otherwise a new one is started in the help frame.
    if (m_help.Running()) {
        m_help.SetContext(file);
    } else if (!m_help.Init(m_helpFrame, file)) {
        HideLab();
        return false;
    } else {
        m_help.Viewer()->setObjectName(QStringLiteral("LearningFile"));
        m_help.Viewer()->setAccessibleName(QStringLiteral("Learning file"));
    }
    fitViewer();
    // Tab from the stop button now goes into the viewer rather than the map.
    setTabOrder(m_buttons[StopButton], m_help.Viewer());
    EnableDone(true);
    return true;
}

void AppBar::HideLab()
{
    if (m_help.Running())
        m_help.Quit();
    m_resizeTimer->stop();
    // The map shows again only in tutor mode.
    m_map->setVisible(m_tutorMode);
    m_helpFrame->hide();
    EnableDone(false);
}

void AppBar::ShowMapItem(TreeObject* object)
{
    QTreeWidgetItem* node = nullptr;
    // A null object, or one with no node in the map, is ignored.
    if (!object || !MapFindNode(m_map, object, MapImages::ViewSet, false, false, node))
        return;
    m_map->scrollToItem(node);
    m_map->setCurrentItem(node);
}

void AppBar::UpdateMapIcon(TreeObject* object)
{
    QTreeWidgetItem* node = nullptr;
    if (!object || !MapFindNode(m_map, object, MapImages::ViewSet, false, false, node))
        return;
    // Each node's picture is refreshed from its course object, walking up the parents so that
    // their pictures change too.
    CourseObject* step = object;
    m_map->SetNodeImage(node, MapGetIcon(step, MapImages::ViewSet));
    // The syllabus's own objects are the top-level nodes: the walk up ends there.
    while (step->HasParent() && node->parent()) {
        step = step->Parent();
        node = node->parent();
        m_map->SetNodeImage(node, MapGetIcon(step, MapImages::ViewSet));
    }
}

void AppBar::mapNodeClicked(QTreeWidgetItem* node)
{
    m_currentNode = node;
    // The node's object may be null; a double-click then does not expand it.
    m_currentObject = MapNodeObject(node);
}

void AppBar::mapNodeDoubleClicked(QTreeWidgetItem* node)
{
    mapNodeClicked(node);
    if (m_currentObject)
        MapExpandNode(m_map, m_currentNode, m_currentObject, MapImages::ViewSet, false, false);
}

void AppBar::SetTutorTimer(bool on)
{
    if (on)
        m_tutorTimer->start();
    else
        m_tutorTimer->stop();
}

bool AppBar::WindowExists(quint32 window) const
{
    // A destroyed window is not found, and a hidden one also counts as gone.
    const QWidget* widget = ShellWindowFor(window);
    return widget && widget->isVisible();
}

void AppBar::CloseWindow(quint32 window)
{
    if (QWidget* widget = ShellWindowFor(window)) {
        widget->hide();
        // Hidden at once and deleted when control returns to the event loop, so a caller inside
        // the window's own handlers still has a live window.
        widget->deleteLater();
    }
}

void AppBar::SetMultiUser(bool on)
{
    m_multiUserSeparator->setVisible(on);
    m_roster->setVisible(on);
    m_login->setVisible(on);
}

void AppBar::ShowSplash(const QString& courseDir)
{
    // Closes any earlier splash before making the new one.
    HideSplash();
    m_splash = new Splash(courseDir, false);
    m_splash->setAttribute(Qt::WA_DeleteOnClose);
    const QRect area = availableArea();
    // Centres the splash on the available area.
    m_splash->move(area.center() - m_splash->rect().center());
    m_splash->show();
    // Paints at once, so the splash appears even while the event loop is busy.
    m_splash->repaint();
}

void AppBar::HideSplash()
{
    if (m_splash)
        m_splash->close();
}

void AppBar::ShowAbout()
{
    // The about box is shown modally as a stack object; UtilsShowForm returns once it hides.
    Splash about(Globals().courseDir, true);
    UtilsShowForm(&about, true);
}

void AppBar::CloseOtherWindows()
{
    // Closing one window may close or open others: look again after each.
    for (int i = m_shownWindows.size() - 1; i >= 0; --i) {
        // Walks the list from newest to oldest. The guarded copy skips windows that earlier closes
        // have already destroyed.
        QPointer<QWidget> window = m_shownWindows.value(i);
        if (window && window != this && window->isVisible())
            window->close();
    }
    // Drops the entries of destroyed windows.
    m_shownWindows.removeAll(nullptr);
    // Then closes any other visible top-level window, including ones never recorded, such as those
    // shown before the bar existed.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
            window->close();
    }
}

bool AppBar::eventFilter(QObject* watched, QEvent* event)
{
    // Records each shown top-level window, except popups, tooltips and the bar itself.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
            m_shownWindows.removeAll(nullptr);
            // A window shown again moves to the end, so the list stays in order of latest show
            // without duplicates.
            m_shownWindows.removeAll(QPointer<QWidget>(widget));
            m_shownWindows.append(widget);
        }
    }
    // The event always continues; recording never blocks it.
    return QWidget::eventFilter(watched, event);
}

// ---- buttons and menu ------------------------------------------------------------

void AppBar::ToolButtonClick(int index)
{
    switch (index) {
    case MenuButton:
        ShowWorkshopMenu();
        break;
    case StartButton:
        startTutor();
        break;
    case DoneButton:
        StartupNextStep();
        break;
    case SkipButton:
        StartupSkipTask();
        break;
    case StopButton:
        StartupStopTutor();
        break;
    default:
        // An index outside the five buttons is only logged.
        UtilsDebugMessage(QStringLiteral("Unknown Toolbar button: %1").arg(index));
        break;
    }
}

void AppBar::startTutor()
{
    StartupStartTutor(Workshop().CurrentSyllabus.get());
}

void AppBar::showLabSolution()
{
    if (Workshop().TutorRunning && Workshop().CurrentTutor)
        Workshop().CurrentTutor->ShowAnswer();
}

void AppBar::showProgressReport()
{
    ShellShowProgressReport();
}

void AppBar::runTutorial(int index)
{
    // Tutorial numbers are 5000 plus the item's 1-based index, so Learning Strategy asks for 5001.
    if (Workshop().CurrentAssistant)
        Workshop().CurrentAssistant->Tutorial(5000 + index, false);
}

void AppBar::ShowWorkshopMenu()
{
    const int button = m_buttons[MenuButton]->height();
    // Near the screen's bottom the menu opens beside the button rather than below it.
    const bool low = frameGeometry().y() + pixels(captionHeight(), twipsY()) + button + 99 > availableArea().bottom() + 1;
    const QPoint at = low ? QPoint(m_buttons[MenuButton]->width(), 0) : QPoint(0, button);
    m_menu->popup(mapToGlobal(at));
}

void AppBar::MinimizeAll()
{
    // Tells changeEvent that the next restore should also bring back the tutor's platforms and the
    // backdrop.
    m_minimizedAll = true;
    // Set while minimised and cleared in changeEvent when the bar is restored.
    setAttribute(Qt::WA_ShowWithoutActivating);
    showMinimized();
    if (Workshop().TutorRunning && Workshop().CurrentTutor)
        Workshop().CurrentTutor->MinimizePlatforms(true);
    if (const WindowHandle backdrop = Workshop().BackdropWindow)
        UtilsDesktop().minimize(backdrop);
}

void AppBar::restoreAfterMinimizeAll()
{
    m_minimizedAll = false;
    if (Workshop().TutorRunning && Workshop().CurrentTutor)
        Workshop().CurrentTutor->MinimizePlatforms(false);
    if (const WindowHandle backdrop = Workshop().BackdropWindow)
        UtilsDesktop().restore(backdrop);
}

// ---- events ----------------------------------------------------------------------

void AppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame is measured before layout, because placement subtracts it.
    measureFrame();
    LayoutAppBar();
}

void AppBar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move can come with a newly framed window, so the frame is checked here as well.
    measureFrame();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    measureFrame();
    LayoutAppBar();
}

void AppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The menu's picture is drawn in a shade that stands out from the desktop's buttons.
    if (event->type() == QEvent::PaletteChange && m_buttons[MenuButton])
        m_buttons[MenuButton]->setIcon(AppBarPictures::Menu(palette().color(QPalette::Button)));
    // Only a restore after MinimizeAll brings back the platforms and the backdrop; an ordinary
    // restore does not.
    if (event->type() == QEvent::WindowStateChange && m_minimizedAll && !isMinimized()) {
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        restoreAfterMinimizeAll();
        LayoutAppBar();
    }
}

void AppBar::closeEvent(QCloseEvent* event)
{
    // The timer stop and the close routine run only on the first close event, even when several
    // arrive.
    if (!m_closing) {
        m_closing = true;
        m_tutorTimer->stop();
        if (m_closeRoutine)
            m_closeRoutine();
    }
    HideSplash();
    // The close is always accepted; nothing here refuses it.
    event->accept();
}
