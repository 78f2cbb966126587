/*
 * Shows a progress report for one object of the course tree. The window holds a level tab bar and
 * a list of that level's objects under the current parent. Below them are a bar graph of sure,
 * unsure and total percentages, a table of counts, a progress bar, lab checks and a
 * ConfidenceSection. m_path keeps one object per level from course to task: the constructor fills
 * it, TabChanged and ListChanged change it, and both end in SetData, which reads the course's
 * results and redraws through DrawGraph. In tutor mode the window is modeless, and a close by the
 * student moves the tutor on.
 */
#include "shell/dialogs/DBGraphCorrect.h"

#include "core/Globals.h"
#include "course/Course.h"
#include "labs/LabCheckStore.h"
#include "shell/ShellWindows.h"
#include "shell/dialogs/ConfidenceSection.h"
#include "shell/ShowForm.h"
#include "shell/ThemeColours.h"
#include "students/StartupPercent.h"
#include "students/StartupTutor.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The value axis's top: a full bar and its figure above it.
constexpr qreal kScaleTop = 116;

// Captions and object-name suffixes of the six figure columns; the last, Score, is the one SetData
// may replace with "Skipped".
const QStringList kFigureColumns = {QStringLiteral("Questions"), QStringLiteral("Answered"), QStringLiteral("Correct"),
                                    QStringLiteral("Incorrect"), QStringLiteral("Skipped"), QStringLiteral("Score")};

TreeObject* firstChild(TreeObject* object)
{
    // Null for a null object, a childless one or an empty child list, so every level below ends up
    // null too.
    if (!object || !object->HasChildren())
        return nullptr;
    const ChildList& children = object->Children();
    return children.isEmpty() ? nullptr : children.at(0);
}

// One object whether or not it is the same instance: same type and ID under the same parent.
bool sameObject(const TreeObject* a, const TreeObject* b)
{
    // Two nulls match, so objects compare equal only when their chains of type and ID agree all
    // the way up to the root.
    if (!a || !b)
        return a == b;
    if (a->ObjType() != b->ObjType() || a->ID != b->ID)
        return false;
    return sameObject(a->Parent(), b->Parent());
}

QString listEntry(const TreeObject* object)
{
    // A task reads e.g. "Task 3 - " followed by its name; other levels show just their name.
    if (object->ObjType() == OBJ_TASK)
        return QStringLiteral("Task %1 - %2").arg(object->Num).arg(object->Name);
    return object->Name;
}

QChartView* makeGraph(QChart* chart, QBarSeries* series, const QString& axisTitle, QWidget* parent)
{
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    // Three categories, so each bar set holds three values: 0 Sure, 1 Unsure, 2 Total.
    categories->append({QStringLiteral("Sure"), QStringLiteral("Unsure"), QStringLiteral("Total")});
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    // The scale reads 0 to 100; the room above it holds the figure of a full bar.
    auto* values = new QValueAxis(chart);
    values->setRange(0, kScaleTop);
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    // From anchor 0 in steps of 20 the ticks are 0, 20, 40, 60, 80 and 100; 120 lies beyond the
    // top of 116.
    values->setTickInterval(20);
    values->setLabelFormat(QStringLiteral("%d"));
    if (!axisTitle.isEmpty())
        values->setTitleText(axisTitle);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // Each bar carries its figure in writing, not only in its height: above the bar,
    // where a short bar cannot cut it and the text stands on the chart's own ground.
    series->setLabelsVisible(true);
    // @value is replaced by each bar's value, so a full bar reads "100 %".
    series->setLabelsFormat(QStringLiteral("@value %"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The labels stand outside the bars on the chart background, so their colour is chosen to read
    // against that background, starting from the title colour.
    const QColor figures = ThemeColours::ReadableOn(chart->titleBrush().color(), chart->backgroundBrush().color());
    for (QBarSet* set : series->barSets())
        set->setLabelColor(figures);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    // Tall enough for the scale's six figures, the title and the legend at any text size.
    view->setMinimumSize(360, std::max(230, view->fontMetrics().lineSpacing() * 16));
    return view;
}

} // namespace

// Builds every widget first, then fills m_path. If the object is null, of a type outside course to
// task, or has no course above it, construction stops before m_setUp is set, and tab changes are
// then ignored.
DBGraphCorrect::DBGraphCorrect(TreeObject* object, bool forTutor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_forTutor(forTutor)
{
    setObjectName(QStringLiteral("DBGraphCorrect"));
    setWindowTitle(QStringLiteral("Progress Report"));

    ResultTabs = new QTabBar(this);
    ResultTabs->setObjectName(QStringLiteral("ResultTabs"));
    ResultTabs->setExpanding(false);
    const QStringList levels = {QStringLiteral("Course"), QStringLiteral("Goal"), QStringLiteral("Skill"), QStringLiteral("Task")};
    for (const QString& level : levels) {
        const int tab = ResultTabs->addTab(level);
        ResultTabs->setTabToolTip(tab, level + QStringLiteral(" Results"));
    }
    ResultTabs->setAccessibleName(QStringLiteral("Level"));

    ObjList = new QComboBox(this);
    ObjList->setObjectName(QStringLiteral("ObjList"));
    ObjList->setAccessibleName(QStringLiteral("Object"));
    ObjList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ObjList->setMinimumContentsLength(30);

    // Both tests: two data sets side by side.
    auto* bothChart = new QChart;
    bothChart->setTitle(QStringLiteral("Correct Answers"));
    auto* bothSeries = new QBarSeries(bothChart);
    // Each set starts with three zeros so that DrawGraph can replace values by index.
    m_bothSets = {new QBarSet(QStringLiteral("Pre Test %")), new QBarSet(QStringLiteral("Post Test %"))};
    for (QBarSet* set : m_bothSets) {
        set->append({0, 0, 0});
        bothSeries->append(set);
    }
    bothChart->legend()->setAlignment(Qt::AlignBottom);
    Results.append(makeGraph(bothChart, bothSeries, QString(), this));
    Results[0]->setObjectName(QStringLiteral("Results0"));

    // One test: one data set, titled by the test it shows.
    m_oneChart = new QChart;
    auto* oneSeries = new QBarSeries(m_oneChart);
    m_oneSet = new QBarSet(QStringLiteral("% Correct"));
    m_oneSet->append({0, 0, 0});
    oneSeries->append(m_oneSet);
    m_oneChart->legend()->hide();
    Results.append(makeGraph(m_oneChart, oneSeries, QStringLiteral("% Correct"), this));
    Results[1]->setObjectName(QStringLiteral("Results1"));
    // Both views start hidden; DrawGraph shows one on its first call, since m_graph starts at -1.
    Results[0]->hide();
    Results[1]->hide();

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    for (int column = 0; column < kFigureColumns.size(); ++column) {
        auto* head = new QLabel(kFigureColumns[column], this);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, column + 1);
    }
    const QStringList rows = {QStringLiteral("PreTest"), QStringLiteral("PostTest")};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows[row], this), row + 1, 0);
        for (int column = 0; column < kFigureColumns.size(); ++column) {
            auto* figure = new QLabel(this);
            // Only the pretest row is prefixed: the pretest score label is "PreScore", the
            // post-test one plain "Score".
            figure->setObjectName((row == 0 ? QStringLiteral("Pre") : QString()) + kFigureColumns[column]);
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The figure is the label's text; what it counts is said beside it.
            figure->setAccessibleDescription(rows[row] + QLatin1Char(' ') + kFigureColumns[column]);
            grid->addWidget(figure, row + 1, column + 1);
            // Row-major: pretest figures at 0 to 5, post-test at 6 to 11, the indexes SetData
            // writes to.
            m_figures.append(figure);
        }
    }
    auto* progressLabel = new QLabel(QStringLiteral("Progress"), this);
    grid->addWidget(progressLabel, 3, 0);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setAccessibleName(QStringLiteral("Progress"));
    grid->addWidget(Progress, 3, 1, 1, kFigureColumns.size());
    m_labChecksCaption = new QLabel(QStringLiteral("Lab Checks"), this);
    grid->addWidget(m_labChecksCaption, 4, 0);
    LabChecks = new QLabel(this);
    LabChecks->setObjectName(QStringLiteral("LabChecks"));
    LabChecks->setAccessibleDescription(QStringLiteral("Lab Checks"));
    LabChecks->setWordWrap(true);
    grid->addWidget(LabChecks, 4, 1, 1, kFigureColumns.size());

    // Made before the foot's controls, so that Tab meets it in reading order.
    Confidence = new ConfidenceSection(this);

    PreResults = new QCheckBox(QStringLiteral("Pre Test Results"), this);
    PreResults->setObjectName(QStringLiteral("PreResults"));
    PostResults = new QCheckBox(QStringLiteral("Post Test Results"), this);
    PostResults->setObjectName(QStringLiteral("PostResults"));
    // clicked fires on user clicks, not on setChecked, so restoring the student's ticks below does
    // not reach ResultsBoxClicked.
    connect(PreResults, &QCheckBox::clicked, this, [this](bool ticked) { ResultsBoxClicked(PreResults, ticked); });
    connect(PostResults, &QCheckBox::clicked, this, [this](bool ticked) { ResultsBoxClicked(PostResults, ticked); });
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Marks the close as the student's own, which closeEvent needs before it advances the
        // tutor.
        m_closingByStudent = true;
        close();
    });
    auto* foot = new QHBoxLayout;
    foot->addWidget(PreResults);
    foot->addWidget(PostResults);
    foot->addStretch(1);
    foot->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(ResultTabs);
    layout->addWidget(ObjList);
    layout->addWidget(Results[0]);
    layout->addWidget(Results[1]);
    layout->addLayout(grid);
    layout->addWidget(Confidence);
    layout->addLayout(foot);
    // The dialog follows its contents' size, so swapping graphs or showing lab checks resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ResultTabs, &QTabBar::currentChanged, this, &DBGraphCorrect::TabChanged);
    connect(ObjList, &QComboBox::currentIndexChanged, this, &DBGraphCorrect::ListChanged);

    // The path: the object at its level, its parents above, its first descendants below.
    const qint16 type = object ? object->ObjType() : 0;
    // A null object gives type 0, which fails this check like any other out-of-range type.
    if (type < OBJ_COURSE || type > OBJ_TASK)
        return;
    m_path[type] = object;
    // Upward through Parent: a task gives its skill, goal and course.
    for (int level = type - 1; level >= OBJ_COURSE; --level)
        m_path[level] = m_path[level + 1] ? m_path[level + 1]->Parent() : nullptr;
    // Below the object, each level takes the first child of the level above, and is null once a
    // level has none.
    for (int level = type + 1; level <= OBJ_TASK; ++level)
        m_path[level] = firstChild(m_path[level - 1]);
    if (!m_path[OBJ_COURSE])
        return;

    m_graph = -1;
    const Student* student = Workshop().CurrentStudent.get();
    // Without a current student, both tests are shown.
    PreResults->setChecked(student ? student->PreResults : true);
    PostResults->setChecked(student ? student->PostResults : true);
    // One test is always drawn, the post-test by default.
    if (!PreResults->isChecked() && !PostResults->isChecked())
        PostResults->setChecked(true);
    // Set only now, so the currentChanged emitted while tabs were added above did nothing.
    m_setUp = true;
    // The tab index is the level minus one. Setting the tab that is already current emits no
    // currentChanged, so TabChanged is called directly in that case.
    if (ResultTabs->currentIndex() == type - 1)
        TabChanged(type - 1);
    else
        ResultTabs->setCurrentIndex(type - 1);
}

QLabel* DBGraphCorrect::Figure(const QString& name) const
{
    // A linear search by object name; null for a name no figure has.
    for (QLabel* figure : m_figures) {
        if (figure->objectName() == name)
            return figure;
    }
    return nullptr;
}

TreeObject* DBGraphCorrect::CurrentObject() const
{
    // Null when the current level has no object, such as the Task level under a skill with no
    // tasks.
    return m_path[m_level];
}

void DBGraphCorrect::TabChanged(int index)
{
    if (!m_setUp || index < 0)
        return;
    m_level = index + 1;
    // clear and addItem emit currentIndexChanged; m_filling makes ListChanged ignore them, so
    // m_path is not overwritten by the first entry.
    m_filling = true;
    ObjList->clear();
    int selected = 0;
    if (m_level == OBJ_COURSE) {
        // The course level lists one entry, the course itself.
        ObjList->addItem(m_path[OBJ_COURSE]->Name);
    } else if (TreeObject* parent = m_path[m_level - 1]) {
        const ChildList& children = parent->Children();
        for (int i = 0; i < children.size(); ++i) {
            ObjList->addItem(listEntry(children.at(i)));
            // Matching by type, ID and parents finds the path's object even when the child is a
            // different instance of the same item.
            if (sameObject(children.at(i), m_path[m_level]))
                selected = i;
        }
    }
    // Keeps the path's object selected, or -1 when the list is empty because this level has no
    // parent.
    ObjList->setCurrentIndex(ObjList->count() > 0 ? selected : -1);
    ObjList->setEnabled(ObjList->count() > 0);
    m_filling = false;
    SetData();
}

void DBGraphCorrect::ListChanged(int index)
{
    // The course level has only one entry, so a change there selects nothing new.
    if (m_filling || m_level == OBJ_COURSE || index < 0)
        return;
    TreeObject* parent = m_path[m_level - 1];
    if (!parent)
        return;
    // The combo was filled from these same children in TabChanged, so its index picks the matching
    // child.
    m_path[m_level] = parent->Children().at(index);
    // Example: picking the third goal sets the skill to that goal's first skill and the task to
    // that skill's first task.
    for (int level = m_level + 1; level <= OBJ_TASK; ++level)
        m_path[level] = firstChild(m_path[level - 1]);
    SetData();
}

void DBGraphCorrect::ClearFigures()
{
    for (QLabel* figure : m_figures)
        figure->clear();
    // Zeroed percentages make DrawGraph draw flat bars.
    for (int& percent : m_percent)
        percent = 0;
    Progress->setValue(0);
    m_labChecksCaption->hide();
    LabChecks->hide();
    DrawGraph();
}

bool DBGraphCorrect::SetData()
{
    TreeObject* object = m_path[m_level];
    // A level without objects (a skill with no tasks) has nothing to show.
    if (!object) {
        ClearFigures();
        return false;
    }
    // TabChanged only runs once m_setUp is true, which the constructor sets after checking that
    // the course level is filled.
    auto* course = static_cast<Course*>(m_path[OBJ_COURSE]);
    Course::ObjectResults r;
    // On failure, the figures of the previous object stay as they were.
    if (!course->GetResults(object, r))
        return false;
    // Unsure right answers are the right ones not marked sure: 7 right with 5 sure gives 2.
    const qint16 preUnsure = qint16(r.preCorrect - r.preSure);
    const qint16 postUnsure = qint16(r.correct - r.sure);
    // m_percent holds the pretest's Sure, Unsure and Total at 0 to 2 and the post-test's at 3 to
    // 5, each taken over the answered count; DrawGraph reads it in that order.
    m_percent[0] = StartupPercent(r.preAnswered, r.preSure);
    m_percent[1] = StartupPercent(r.preAnswered, preUnsure);
    m_percent[2] = StartupPercent(r.preAnswered, r.preCorrect);
    m_percent[3] = StartupPercent(r.answered, r.sure);
    m_percent[4] = StartupPercent(r.answered, postUnsure);
    m_percent[5] = StartupPercent(r.answered, r.correct);
    if (!DrawGraph())
        return false;

    // Incorrect is answered minus correct minus skipped, so 10 answered, 6 correct and 1 skipped
    // give 3 incorrect. The post-test score comes from the results, while the pretest score is
    // worked out from its counts.
    const QList<int> post = {r.questions, r.answered, r.correct, r.answered - r.correct - r.skipped, r.skipped, r.score};
    const QList<int> pre = {r.questions, r.preAnswered, r.preCorrect, r.preAnswered - r.preCorrect - r.preSkipped,
                            r.preSkipped, StartupPercent(r.preAnswered, r.preCorrect)};
    for (int column = 0; column < kFigureColumns.size(); ++column) {
        m_figures[column]->setNum(pre[column]);
        m_figures[kFigureColumns.size() + column]->setNum(post[column]);
    }
    // Finished work whose pretest was passed over has no pretest score: a 0 there would
    // read as a pretest failed. Skip Pretest answers nothing; Skip All, or Skip on each
    // question, answers every question with a skip.
    if (r.questions > 0 && r.preSkipped >= r.preAnswered && object->TasksDone() > 0)
        m_figures[kFigureColumns.size() - 1]->setText(QStringLiteral("Skipped"));
    // The share of the object's tasks done, on the bar's 0 to 100 scale.
    Progress->setValue(StartupPercent(object->NumTasks(), object->TasksDone()));
    ShowLabChecks(object);
    // Its return value is not used; after a failed read the section shows zero counts.
    Confidence->Show(course->DB(), object);
    return true;
}

void DBGraphCorrect::ShowLabChecks(TreeObject* object)
{
    // Only a task's lab is checked; a task without checks has nothing to say.
    Database* db = object->ObjType() == OBJ_TASK ? static_cast<Course*>(m_path[OBJ_COURSE])->DB() : nullptr;
    // Objects other than tasks get an empty Summary, with no journal lookup.
    const LabCheckStore::Summary checks = db ? LabCheckStore::Summarize(db, object->ID) : LabCheckStore::Summary{};
    m_labChecksCaption->setVisible(checks.hasChecks);
    LabChecks->setVisible(checks.hasChecks);
    LabChecks->setText(checks.text);
    // The summary goes in the label and the problems in its tooltip.
    LabChecks->setToolTip(checks.problems);
}

bool DBGraphCorrect::DrawGraph()
{
    const bool pre = PreResults->isChecked();
    const bool post = PostResults->isChecked();
    // Graph 0 is the two-set chart and 1 the single-set one. Since the boxes are never both left
    // clear, graph 1 with Pre clear means the post-test.
    const int graph = pre && post ? 0 : 1;
    if (graph == 1)
        m_oneChart->setTitle(pre ? QStringLiteral("Pre Test Answers") : QStringLiteral("Post Test Answers"));
    // The views swap only when the choice changes; m_graph at -1 forces the first swap.
    if (graph != m_graph) {
        Results[graph]->show();
        Results[1 - graph]->hide();
        m_graph = graph;
    }
    const QStringList bars = {QStringLiteral("Sure"), QStringLiteral("Unsure"), QStringLiteral("Total")};
    QStringList figures;
    for (int i = 0; i < 3; ++i) {
        if (graph == 0) {
            m_bothSets[0]->replace(i, m_percent[i]);
            m_bothSets[1]->replace(i, m_percent[3 + i]);
            figures.append(QStringLiteral("%1: pretest %2 %, post-test %3 %").arg(bars[i]).arg(m_percent[i]).arg(m_percent[3 + i]));
        } else {
            // Offset 0 reads the pretest percentages, offset 3 the post-test ones.
            m_oneSet->replace(i, m_percent[(pre ? 0 : 3) + i]);
            figures.append(QStringLiteral("%1: %2 %").arg(bars[i]).arg(m_percent[(pre ? 0 : 3) + i]));
        }
    }
    // A screen reader cannot see the bars: the graph names itself and lists its figures.
    QChartView* shown = Results[graph];
    // Read after the title is set above, so the single chart's name follows the test it shows.
    shown->setAccessibleName(shown->chart()->title() + QStringLiteral(" (percent correct)"));
    shown->setAccessibleDescription(figures.join(QStringLiteral("; ")));
    return true;
}

void DBGraphCorrect::ResultsBoxClicked(QCheckBox* box, bool ticked)
{
    // Before setup finishes there is no graph, and the click is ignored.
    if (m_graph == -1)
        return;
    // The choice is saved on the current student, so the next report opens with the same boxes
    // ticked.
    if (Student* student = Workshop().CurrentStudent.get())
        (box == PreResults ? student->PreResults : student->PostResults) = ticked;
    // One test is always drawn: clearing the last box ticks the other.
    QCheckBox* other = box == PreResults ? PostResults : PreResults;
    if (!ticked && !other->isChecked()) {
        other->setChecked(true);
        // The nested call saves the other box as ticked and draws the graph, so this call returns
        // without drawing a second time.
        ResultsBoxClicked(other, true);
        return;
    }
    DrawGraph();
}

void DBGraphCorrect::reject()
{
    // Escape comes through reject; it counts as the student's close, as OK does.
    m_closingByStudent = true;
    close();
}

void DBGraphCorrect::closeEvent(QCloseEvent* event)
{
    // A spontaneous event comes from the window system, such as the title bar's close button; a
    // close from code without the flag does not advance the tutor.
    const bool byStudent = m_closingByStudent || event->spontaneous();
    event->accept();
    if (m_forTutor && byStudent)
        StartupNextStep(ShellWindowHandle(this));
}

Reply DBGraphCorrect::Open(const Prompt& prompt)
{
    Course* course = Workshop().CurrentCourse.get();
    const auto type = qint16(prompt.inputs.value(QStringLiteral("objType")).toInt());
    const qint32 id = prompt.inputs.value(QStringLiteral("id")).toInt();
    // The course type maps to the course itself and other types are looked up by ID; with no
    // current course the object is null, and the window then has nothing to show.
    TreeObject* object = !course ? nullptr : type == OBJ_COURSE ? course : course->GetObject(type, id);
    const bool forTutor = prompt.inputs.value(QStringLiteral("tutor")).toBool();
    auto* window = new DBGraphCorrect(object, forTutor);
    // A window that fails setup is deleted, and the reply is Cancel.
    if (!window->SetUp()) {
        delete window;
        return Reply{MsgBox::Cancel, {}};
    }
    if (forTutor) {
        // The modeless tutor window deletes itself on close; its handle in the reply lets the
        // caller reach it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        UtilsShowForm(window, false);
        return Reply{MsgBox::Ok, {{QStringLiteral("window"), ShellWindowHandle(window)}}};
    }
    UtilsShowForm(window, true);
    // Modal: the window is done once UtilsShowForm returns, so it is deleted here.
    delete window;
    return Reply{MsgBox::Ok, {}};
}
