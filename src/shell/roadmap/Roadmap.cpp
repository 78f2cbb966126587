/*
 * Builds one window for four modes. Browse shows the whole course and ViewSyllabus a stored
 * syllabus, while EditSyllabus and Reset let the student check course items through the course's
 * to-do marks. buildWindow lays out the controls once; SetUp must then configure them for the
 * mode, fill the tree and make the root current. Clicks update m_current and, while the info pane
 * is shown, the help viewer's topic. The OK paths read the marks back from the course. cleanUp,
 * run by done or by the destructor, releases the lab files, tree nodes, help viewer and legend
 * once.
 */
#include "shell/roadmap/Roadmap.h"

#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "course/Labfile.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/help/HelpBrowser.h"
#include "shell/help/LegendClient.h"
#include "shell/roadmap/DBAddPreskills.h"
#include "shell/roadmap/NodeTip.h"
#include "shell/roadmap/ToolPictures.h"
#include "shell/TextScale.h"
#include "students/Workshop.h"
#include "syllabus/StoredSyllabi.h"
#include "syllabus/Syllabus.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMarginPixels = 6;
// Any pane narrower than this, after conversion to pixels, is closed by splitterMoved.
constexpr int kPaneLimitTwips = 225;
constexpr int kMaxSyllabusName = 50;
const QString kAboutFile = QStringLiteral("About.hlp");
// The user guide's topics of the windows that edit (their other modes use the guide's
// contents) and of their third buttons.
constexpr int kHelpEditSyllabus = 1120;
constexpr int kHelpPreskills = 1122;
constexpr int kHelpReset = 1113;
constexpr int kHelpResetOptions = 1115;
// The reset summary quotes at most this many item names and counts the rest.
constexpr int kSummaryNames = 3;

// What a reset is about to remove, in words, so that the student confirms knowing it:
// empty when it removes nothing.
QString resetSummary(const QList<TreeObject*>& items, int labfiles, bool done, bool answers, bool files)
{
    QStringList removed;
    if (done)
        removed.append(QStringLiteral("their done marks"));
    if (answers)
        removed.append(QStringLiteral("their answers to the test questions"));
    if (files)
        removed.append(QStringLiteral("the changes to their lab files"));
    // Items lose something only when there are items and at least one removal is chosen. With all
    // three options off and no checked lab files, the summary is empty and no question is asked.
    const bool itemsLose = !items.isEmpty() && !removed.isEmpty();
    if (!itemsLose && labfiles == 0)
        return {};
    const QString& crlf = Globals().lineBreak;
    QString text;
    if (itemsLose) {
        QStringList names;
        // Five items give three quoted names followed by "2 more".
        for (const TreeObject* item : items.mid(0, kSummaryNames))
            names.append(QLatin1Char('"') + item->Name + QLatin1Char('"'));
        if (items.size() > kSummaryNames)
            names.append(QStringLiteral("%1 more").arg(items.size() - kSummaryNames));
        text += (items.size() == 1 ? QStringLiteral("1 course item") : QStringLiteral("%1 course items").arg(items.size()))
                + QStringLiteral(" will be reset: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.') + crlf
                + QStringLiteral("This removes ") + removed.join(QStringLiteral(", ")) + QLatin1Char('.') + crlf;
    }
    if (labfiles > 0)
        text += (labfiles == 1 ? QStringLiteral("1 checked lab file") : QStringLiteral("%1 checked lab files").arg(labfiles))
                + QStringLiteral(" will be put back as it came with the course.") + crlf;
    return text + crlf + QStringLiteral("Do you want to reset now?");
}

int pixelsX(int twips)
{
    // The divisor is at least 1, so a zero setting cannot divide by zero; at 15 twips per pixel,
    // 1200 twips give 80 pixels.
    return twips / std::max(1, Globals().twipsPerPixelX);
}

int pixelsY(int twips)
{
    return twips / std::max(1, Globals().twipsPerPixelY);
}

Course* loadedCourse()
{
    return Workshop().CourseLoaded ? Workshop().CurrentCourse.get() : nullptr;
}

QList<CourseObject*> asObjects(const QList<TreeObject*>& list)
{
    // Copies the same pointers into a list of the base type, which course->Reset takes.
    return {list.cbegin(), list.cend()};
}

// Where the course's About.hlp is: the lab files directory, else the directory the
// settings remember for it, else where the student points to.
QString findAboutFile()
{
    const QString inLabs = UtilsFindFile(Globals().labsDir, kAboutFile);
    if (QFileInfo(inLabs).isFile())
        return inLabs;
    Registry registry;
    const QString remembered = registry.Path(kAboutFile);
    const QString inRemembered = UtilsFindFile(remembered, kAboutFile);
    // The remembered path is used only when it is a directory that holds the file.
    if (UtilsIsDirectory(remembered) && QFileInfo(inRemembered).isFile())
        return inRemembered;
    QString location = Globals().labsDir;
    // The student is asked last; an empty result leaves the info pane without help.
    if (!DialogsLocate(location, kAboutFile, QStringLiteral("Course About")))
        return {};
    const QString located = UtilsFindFile(location, kAboutFile);
    if (!QFileInfo(located).isFile())
        return {};
    // Only a location that really holds the file is remembered.
    registry.SetPath(kAboutFile, location);
    return located;
}

} // namespace

Roadmap::Roadmap(int mode, Syllabus* syllabus, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_syllabus(syllabus)
{
    // The constructor only builds controls; nothing is filled or configured until SetUp runs.
    buildWindow();
}

Roadmap::~Roadmap()
{
    // Safe to reach after done, since cleanUp acts only once.
    cleanUp();
}

void Roadmap::buildWindow()
{
    setObjectName(QStringLiteral("Roadmap"));
    setWindowTitle(QStringLiteral("Corvantis Roadmap"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    m_nameLabel = new QLabel(QStringLiteral("Syllabus:"), this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("EditName"));
    m_editName->setAccessibleName(QStringLiteral("Syllabus name"));
    m_editName->setMaxLength(kMaxSyllabusName);
    m_editName->hide();
    m_viewName = new QLabel(this);
    m_viewName->setObjectName(QStringLiteral("ViewName"));
    m_viewName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_viewName->hide();

    m_legendButton = new QToolButton(this);
    m_legendButton->setObjectName(QStringLiteral("LegendButton"));
    m_legendButton->setCheckable(true);
    m_legendButton->setIcon(ToolPictures::Asterisk());
    m_legendButton->setAccessibleName(QStringLiteral("Symbol Legend"));
    m_legendButton->setToolTip(QStringLiteral("Symbol Legend"));
    connect(m_legendButton, &QToolButton::toggled, this, &Roadmap::legendToggled);
    // While the legend is shown, this timer polls whether the student has closed it; see
    // legendTick.
    m_legendTimer.setInterval(110);
    connect(&m_legendTimer, &QTimer::timeout, this, &Roadmap::legendTick);
    m_infoButton = new QToolButton(this);
    m_infoButton->setObjectName(QStringLiteral("InfoButton"));
    m_infoButton->setCheckable(true);
    m_infoButton->setIcon(ToolPictures::Information());
    m_infoButton->setToolTip(QStringLiteral("Info Window"));
    m_infoButton->setAccessibleName(QStringLiteral("Info Window"));
    m_infoButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(m_infoButton, &QToolButton::toggled, this, &Roadmap::ShowInfo);
    // Both tools are squares 360 twips on a side, converted to pixels.
    for (QToolButton* tool : {m_legendButton, m_infoButton})
        tool->setFixedSize(pixelsX(360), pixelsY(360));
    // The tools' names show while the student works in another program too.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    m_tree = new MapTree(this);
    m_tree->setObjectName(QStringLiteral("Map"));
    m_tree->setAccessibleName(QStringLiteral("Course items"));
    m_tree->SetNamesWhole(true);
    // The help viewer runs inside this pane; it is fitted again whenever the pane changes size.
    m_info = new QWidget(this);
    m_info->setObjectName(QStringLiteral("Info"));
    m_info->setAccessibleName(QStringLiteral("Info Window"));
    // The filter refits the help viewer on each resize of the pane; see eventFilter.
    m_info->installEventFilter(this);
    m_info->hide();
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Sizer"));
    // Either pane may be dragged down to nothing; splitterMoved then decides which one closes.
    m_splitter->setChildrenCollapsible(true);
    m_splitter->setHandleWidth(4);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_info);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, &Roadmap::splitterMoved);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(kMarginPixels);
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_editName, 1);
    nameRow->addWidget(m_viewName, 1);
    nameRow->addWidget(m_legendButton);
    nameRow->addWidget(m_infoButton);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2 * kMarginPixels);
    buttonRow->addStretch(1);
    // Three buttons are made once and shared by every mode: SetUp names, shows or hides them, and
    // each one reports its index to buttonPressed.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Button%1").arg(i));
        button->setMinimumWidth(pixelsX(1200));
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, i] { buttonPressed(i); });
        buttonRow->addWidget(button);
        m_buttons.append(button);
    }
    buttonRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginPixels, kMarginPixels, kMarginPixels, kMarginPixels);
    layout->setSpacing(kMarginPixels);
    layout->addLayout(nameRow);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttonRow);

    // Parented to the window rather than the tree, so it can reach past the tree's edge over the
    // info pane.
    m_tip = new NodeTip(m_tree, this);
    connect(m_tree, &MapTree::nodeClicked, this, &Roadmap::NodeClicked);
    connect(m_tree, &MapTree::nodeDoubleClicked, this, &Roadmap::nodeDoubleClicked);

    setMinimumSize(pixelsX(MinimumWidthTwips), pixelsY(MinimumHeightTwips));
    resize(TextScale::Grown(this, QSize(pixelsX(7830), pixelsY(5655))));
}

QTextBrowser* Roadmap::InfoPane() const
{
    return m_help.Viewer();
}

bool Roadmap::eventFilter(QObject* watched, QEvent* event)
{
    // Refits only while the viewer runs; before that there is nothing to size.
    if (watched == m_info && event->type() == QEvent::Resize && m_help.Running())
        m_help.SizeToParent();
    return QDialog::eventFilter(watched, event);
}

void Roadmap::legendToggled(bool pressed)
{
    // m_suppress is set while legendTick unchecks the button, so the legend is not hidden a second
    // time.
    if (m_suppress)
        return;
    if (pressed) {
        // The legend client is made on the first press and kept for later presses; if Create
        // fails, nothing is shown.
        if (!m_legend) {
            auto legend = std::make_unique<LegendClient>();
            if (!legend->Create())
                return;
            m_legend = std::move(legend);
        }
        m_legend->Show(m_mode);
        m_legendTimer.start();
    } else {
        if (m_legend)
            m_legend->Hide();
        m_legendTimer.stop();
    }
}

void Roadmap::legendTick()
{
    // The student closed the legend by hand: the button comes up without acting.
    if (m_legend && m_legendButton->isChecked() && !m_legend->Visible()) {
        m_legendTimer.stop();
        m_suppress = true;
        m_legendButton->setChecked(false);
        m_suppress = false;
    }
}

QPushButton* Roadmap::Button(int index) const
{
    // Gives null for an index outside 0 to 2.
    return m_buttons.value(index);
}

void Roadmap::ResetOptions(bool& done, bool& answers, bool& files) const
{
    done = m_resetDone;
    answers = m_resetAnswers;
    files = m_resetFiles;
}

bool Roadmap::SetUp()
{
    Course* course = loadedCourse();
    if (!course)
        return false;
    // Every per-run setting is reset here: the tree gets half the width, workbooks show only in
    // Browse, lab files only in Reset, and all three reset options start on.
    m_split = 50;
    m_showWorkbooks = m_mode == Browse;
    m_showLabfiles = m_mode == Reset;
    m_resetDone = m_resetAnswers = m_resetFiles = true;
    m_helpDeferred = false;

    // Each mode picks its image set, whether the info pane starts open, its button captions, and
    // help topics for the window and the third button; 0 means no topic.
    struct ModeSettings {
        int imageSet;
        bool info;
        QStringList buttons;
        int windowHelp = 0;
        int buttonHelp = 0;
    };
    ModeSettings settings;
    switch (m_mode) {
    case Browse:
        settings = {MapImages::ViewSet, true, {QStringLiteral("Done")}};
        break;
    case EditSyllabus:
        settings = {MapImages::EditSet, true, {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("&Preskills...")},
                    kHelpEditSyllabus, kHelpPreskills};
        break;
    case ViewSyllabus:
        settings = {MapImages::ViewSet, false, {QStringLiteral("Done")}};
        break;
    case Reset:
        settings = {MapImages::EditSet, false, {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("&Options...")},
                    kHelpReset, kHelpResetOptions};
        break;
    default:
        UtilsDebugMessage(QStringLiteral("Unknown roadmap mode: %1").arg(m_mode));
        return false;
    }
    // Both syllabus modes read m_syllabus, so SetUp fails without one.
    if ((m_mode == EditSyllabus || m_mode == ViewSyllabus) && !m_syllabus) {
        UtilsDebugMessage(QStringLiteral("The roadmap needs a syllabus in mode %1.").arg(m_mode));
        return false;
    }
    m_imageSet = settings.imageSet;
    // An empty QVariant clears the help context in modes without a topic.
    setProperty("helpContext", settings.windowHelp != 0 ? QVariant(settings.windowHelp) : QVariant());
    m_tree->SetExpandOptions(m_showWorkbooks, m_showLabfiles);

    // The name line.
    switch (m_mode) {
    case Browse:
        m_nameLabel->setText(QStringLiteral("Course:"));
        m_viewName->setText(course->Name);
        m_viewName->show();
        break;
    case EditSyllabus:
        m_nameLabel->setText(QStringLiteral("&Syllabus:"));
        m_nameLabel->setBuddy(m_editName);
        m_editName->setText(m_syllabus->Name);
        m_editName->show();
        // The course's marks are loaded from the syllabus's list, so the tree shows what the
        // syllabus holds and OK can read the edits back.
        course->InitToDo(m_syllabus->List);
        break;
    case ViewSyllabus:
        m_nameLabel->setText(QStringLiteral("Syllabus:"));
        m_viewName->setText(m_syllabus->Name);
        m_viewName->show();
        break;
    case Reset:
        m_nameLabel->hide();
        m_viewName->setText(QStringLiteral("Check course items to be reset in your journal and labfiles to be restored:"));
        m_viewName->setWordWrap(true);
        m_viewName->show();
        // Clears the course's mark before the student checks anything.
        course->SetToDo(course, false);
        break;
    }

    m_buttonCount = 0;
    // Buttons beyond the mode's captions stay hidden, so Browse shows only Button0 as Done. Only
    // the first button is the default, and only the third gets the mode's button topic.
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        QPushButton* button = m_buttons[i];
        if (i >= settings.buttons.size()) {
            button->hide();
            continue;
        }
        button->setText(settings.buttons[i]);
        button->setProperty("helpContext", i == 2 ? settings.buttonHelp : QVariant());
        button->setDefault(i == 0);
        button->setAutoDefault(i == 0);
        button->show();
        ++m_buttonCount;
    }

    // SetUp runs before the window is shown, so starting help is deferred to showEvent here.
    ShowInfo(settings.info);

    // ViewSyllabus shows only the syllabus's items. The other modes show the whole course, with
    // its root found, expanded and made current.
    const bool filled = m_mode == ViewSyllabus ? MapFillTree(m_tree, m_imageSet, m_syllabus->List)
                                               : MapFillTree(m_tree, m_imageSet, {course});
    if (!filled)
        return false;
    if (m_mode != ViewSyllabus) {
        QTreeWidgetItem* root = nullptr;
        if (!MapFindNode(m_tree, course, m_imageSet, m_showWorkbooks, m_showLabfiles, root))
            return false;
        MapExpandNode(m_tree, root, course, m_imageSet, m_showWorkbooks, m_showLabfiles);
        m_tree->setCurrentItem(root);
        m_currentNode = root;
        m_current = course;
    }
    return true;
}

void Roadmap::ShowInfo(bool show)
{
    {
        // The toggled signal is connected to ShowInfo, so it is blocked to keep setChecked from
        // calling back in.
        const QSignalBlocker blocker(m_infoButton);
        m_infoButton->setChecked(show);
    }
    m_infoShown = show;
    m_info->setVisible(show);
    m_tip->SetActive(show);
    if (show) {
        if (!m_help.Running()) {
            // The help viewer starts only on a visible window; otherwise showEvent starts it.
            if (isVisible()) {
                if (startHelp())
                    showHelpTopic(m_current);
            } else {
                m_helpDeferred = true;
            }
        }
        applySplit();
    } else if (m_help.Running()) {
        // Hiding the pane quits the viewer, so showing the pane again starts a new one.
        m_help.Quit();
    }
}

bool Roadmap::startHelp()
{
    // Cleared first, so a failed start is not retried on every show.
    m_helpDeferred = false;
    const QString file = findAboutFile();
    if (file.isEmpty())
        return false;
    if (!m_help.Init(m_info, file))
        return false;
    // The viewer comes into being after the buttons: Tab reaches it between tree and buttons.
    m_help.Viewer()->setAccessibleName(QStringLiteral("Course information"));
    setTabOrder(m_tree, m_help.Viewer());
    return true;
}

void Roadmap::showHelpTopic(CourseObject* object)
{
    if (!m_infoShown || !m_help.Running() || !object)
        return;
    const qint16 type = object->ObjType();
    // Only object types from OBJ_COURSE to OBJ_SKILL are looked up for a topic, and a ContextID of
    // 0 leaves the shown topic unchanged.
    if (type < OBJ_COURSE || type > OBJ_SKILL)
        return;
    const qint32 topic = static_cast<TreeObject*>(object)->ContextID;
    if (topic != 0)
        m_help.SetContextID(topic);
}

void Roadmap::applySplit()
{
    // A splitter 604 pixels wide with a 4-pixel handle and m_split 50 gives 300 and 300.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    // The width can be zero before layout; showEvent applies the split again.
    if (total <= 0)
        return;
    const int tree = total * m_split / 100;
    m_splitter->setSizes({tree, total - tree});
}

void Roadmap::splitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    // The split is recorded only while the pane is shown, so hiding the pane keeps the last split.
    if (sizes.size() < 2 || !m_infoShown)
        return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0)
        return;
    // A pane narrower than the limit is not worth keeping: the other takes the width.
    const int limit = pixelsX(kPaneLimitTwips);
    // With a 15-pixel limit and 400 pixels in all, a tree of 10 becomes 0 and one of 390 becomes
    // 400, making m_split 0 or 100.
    int tree = sizes[0];
    if (tree <= limit)
        tree = 0;
    else if (total - tree <= limit)
        tree = total;
    m_split = std::clamp(tree * 100 / total, 0, 100);
    // Sizes are set again only when a pane was snapped shut.
    if (tree != sizes[0])
        m_splitter->setSizes({tree, total - tree});
}

void Roadmap::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The splitter has its real width only once the window is shown.
    if (m_infoShown)
        applySplit();
    // When editing, focus goes to the name with its text selected, so typing replaces it.
    if (m_editName->isVisible()) {
        m_editName->setFocus();
        m_editName->selectAll();
    } else {
        m_tree->setFocus();
    }
    // Starts the help that ShowInfo deferred, now that the window is visible.
    if (m_helpDeferred && m_infoShown && startHelp())
        showHelpTopic(m_current);
}

void Roadmap::NodeClicked(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // m_currentNode is kept even when the node has no object, but nothing else happens then.
    m_currentNode = node;
    m_current = MapNodeObject(node);
    if (!m_current)
        return;
    // Coverage shows, and is kept, only in the modes that edit it.
    const bool editing = m_mode == EditSyllabus || m_mode == Reset;
    // Workbooks never take marks, and the mark toggles only on a click on the box, turning on
    // unless the object is fully marked.
    if (editing && m_current->ObjType() != OBJ_WORKBOOK && m_tree->ClickHitsBox(node))
        MapSetToDo(node, m_current, m_current->ToDo != TODO_ALL, m_imageSet);
    showHelpTopic(m_current);
}

void Roadmap::nodeDoubleClicked(QTreeWidgetItem* node)
{
    // A double click on another node first acts as a click, so m_current matches the node being
    // expanded.
    if (node != m_currentNode)
        NodeClicked(node);
    if (!m_currentNode || !m_current)
        return;
    MapExpandNode(m_tree, m_currentNode, m_current, m_imageSet, m_showWorkbooks, m_showLabfiles);
    // Only Browse opens workbooks on a double click.
    if (m_mode == Browse && (m_current->ObjType() == OBJ_TASK || m_current->ObjType() == OBJ_WORKBOOK))
        MapOpenWorkbook(m_current);
}

void Roadmap::buttonPressed(int index)
{
    // Index 0 is OK or Done, 1 is Cancel, and 2 is the mode's extra button; Browse and
    // ViewSyllabus show only index 0.
    switch (index) {
    case 0:
        if (m_mode == EditSyllabus) {
            okEditSyllabus();
        } else if (m_mode == Reset) {
            okReset();
        } else {
            Globals().dialogResult = 1;
            accept();
        }
        break;
    case 1:
        reject();
        break;
    case 2:
        if (m_mode == EditSyllabus)
            checkPrerequisites(false);
        else if (m_mode == Reset)
            DialogsResetOptions(m_resetDone, m_resetAnswers, m_resetFiles);
        break;
    default:
        break;
    }
}

void Roadmap::okEditSyllabus()
{
    Course* course = loadedCourse();
    if (!course)
        return;
    // A name made only of spaces trims to empty and is refused.
    const QString name = m_editName->text().trimmed();
    if (name.isEmpty()) {
        UtilsMessage(QStringLiteral("You must provide a name for the syllabus."));
        m_editName->setFocus();
        return;
    }
    // Two syllabi of one name cannot be told apart in the syllabus list.
    if (SyllabusNameTaken(course, name, m_syllabus->ID)
        && UtilsAsk(QStringLiteral("A syllabus named \"") + name + QStringLiteral("\" already exists.") + Globals().lineBreak
                        + QStringLiteral("Do you want to use this name anyway?"),
                    MsgBox::YesNo + MsgBox::DefaultButton2)
               != MsgBox::Yes) {
        // On any answer but Yes, the name is selected for retyping and the window stays open.
        m_editName->setFocus();
        m_editName->selectAll();
        return;
    }
    QList<TreeObject*> list;
    if (!course->BuildToDoList(list))
        return;
    // A syllabus without items could never be loaded again.
    if (list.isEmpty()) {
        UtilsMessage(QStringLiteral("Check at least one course item for the syllabus."));
        m_tree->setFocus();
        return;
    }
    // Missing prerequisites are offered before saving, and the list is built again because that
    // review can add marks.
    checkPrerequisites(true);
    if (!course->BuildToDoList(list))
        return;
    // m_syllabus changes only here, after every check has passed; Cancel leaves it as it was.
    m_syllabus->List = list;
    m_syllabus->Name = name;
    Globals().dialogResult = 1;
    accept();
}

void Roadmap::okReset()
{
    Course* course = loadedCourse();
    if (!course)
        return;
    QList<TreeObject*> list;
    if (!course->BuildToDoList(list))
        return;
    const QList<Labfile*> labfiles = course->Labfiles.items();
    const int checkedLabfiles = int(std::count_if(labfiles.cbegin(), labfiles.cend(), [](const Labfile* labfile) { return labfile->ToDo != 0; }));
    // What cannot be undone is confirmed first, with No as the answer Enter gives.
    const QString summary = resetSummary(list, checkedLabfiles, m_resetDone, m_resetAnswers, m_resetFiles);
    if (!summary.isEmpty() && UtilsAsk(summary, MsgBox::YesNo + MsgBox::DefaultButton2) != MsgBox::Yes)
        return;
    // If the reset fails, the window stays open.
    if (!course->Reset(asObjects(list), labfiles, m_resetDone, m_resetAnswers, m_resetFiles))
        return;
    Globals().dialogResult = 1;
    accept();
}

void Roadmap::checkPrerequisites(bool ask)
{
    Course* course = loadedCourse();
    if (!course)
        return;
    QList<TreeObject*> toDo;
    QList<TreeObject*> preskills;
    // The prerequisites are worked out from the marks as they stand now.
    if (!course->BuildToDoList(toDo) || !course->BuildPreskillsList(toDo, preskills)) {
        UtilsMessage(QStringLiteral("Unable to build prerequisite skills list."));
        return;
    }
    if (preskills.isEmpty()) {
        // When called from OK (ask true), an empty result passes silently; from the Preskills
        // button, the student is told.
        if (!ask)
            UtilsMessage(QStringLiteral("There are no prerequisite skills needed for this syllabus."));
        return;
    }
    const QString& crlf = Globals().lineBreak;
    if (ask
        && UtilsAsk(QStringLiteral("There are %1 prerequisite skills for this syllabus.").arg(preskills.size()) + crlf
                        + QStringLiteral("Do you want to review them to see if you") + crlf
                        + QStringLiteral("want to add any to your syllabus?"),
                    MsgBox::YesNo)
               != MsgBox::Yes)
        return;
    QList<TreeObject*> kept = preskills;
    // Run replaces `kept` with what the student left marked.
    if (!DBAddPreskills::Run(kept, this))
        return;
    // The kept list holds whole skills, and the undone tasks of skills partly done.
    for (TreeObject* object : kept) {
        // DBAddPreskills has put the syllabus's own marks back before Run returns, so the kept
        // objects are marked again here. Marking goes through their tree nodes so the images
        // change too. Objects already fully marked, or without a node, are skipped.
        if (object->ToDo == TODO_ALL)
            continue;
        QTreeWidgetItem* node = nullptr;
        if (!MapFindNode(m_tree, object, m_imageSet, m_showWorkbooks, m_showLabfiles, node))
            continue;
        MapSetToDo(node, object, true, m_imageSet);
        m_tree->scrollToItem(node);
    }
}

void Roadmap::done(int result)
{
    // Everything is released before the base class closes, and the destructor's later call does
    // nothing.
    cleanUp();
    QDialog::done(result);
}

void Roadmap::cleanUp()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    // The tip is deactivated first, which stops its timer before the nodes it may point at are
    // cleared.
    m_tip->SetActive(false);
    // The labfiles belong to this tree; the course forgets them with it.
    if (loadedCourse())
        MapClearLabfiles();
    m_tree->ClearNodes();
    if (m_help.Running())
        m_help.Quit();
    m_legendTimer.stop();
    m_legend.reset();
    // Pointers into the cleared tree are dropped.
    m_current = nullptr;
    m_currentNode = nullptr;
}
