/*
 * Builds the teacher's class window and turns the class model's tables into a sortable table view.
 * A tab bar picks the view, whose tab order matches the View enum, and five combo boxes filter it.
 * Each change of tab or combo runs Refresh, which asks CurrentTable for the model's table and
 * rebuilds a standard item model under a proxy that keeps footer rows last. OpenCourse and
 * OpenClass read the journals with a progress bar, and while they run m_reading stops Refresh;
 * afterwards FillChoices refills the goal, syllabus and student lists from the model before one
 * final Refresh. The Export menu sends the chosen kind and a save path to ExportTo.
 */
#include "shell/classview/ClassWindow.h"

#include "classview/ClassExport.h"
#include "classview/XapiSender.h"
#include "classview/XapiStatements.h"
#include "core/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The value a cell sorts by, which can differ from its shown text.
constexpr int kSortRole = Qt::UserRole + 1;
// Marks the table's footer rows, which sorting must leave at the bottom.
constexpr int kFooterRole = Qt::UserRole + 2;

// Numbers sort as numbers and dates as dates; the class's mean and spread stay below
// the students whichever way the column is sorted.
class ClassSortModel final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const bool leftFooter = left.data(kFooterRole).toBool();
        const bool rightFooter = right.data(kFooterRole).toBool();
        // Qt sorts descending by calling lessThan with the arguments swapped, so answering by
        // order keeps footer rows after student rows in both directions.
        if (leftFooter != rightFooter)
            return (sortOrder() == Qt::AscendingOrder) ? rightFooter : leftFooter;
        // Between two footer rows, either direction resolves to the source order, so the mean
        // always comes before the spread as the table gives them.
        if (leftFooter)
            return (sortOrder() == Qt::AscendingOrder) == (left.row() < right.row());
        const QVariant a = left.data(kSortRole);
        const QVariant b = right.data(kSortRole);
        // An empty cell (nothing to say) sorts before any value.
        if (!a.isValid() || !b.isValid())
            return !a.isValid() && b.isValid();
        // Values QVariant cannot order against each other, such as mixed types, fall back to
        // comparing their text under the locale.
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Unordered)
            return a.toString().localeAwareCompare(b.toString()) < 0;
        return order == QPartialOrdering::Less;
    }
};

QComboBox* labelled(const QString& caption, const QString& name, QHBoxLayout* row, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    label->setBuddy(combo);
    // The spoken name drops the mnemonic and the colon, so "S&yllabus:" becomes "Syllabus".
    combo->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // As wide as its longest choice (a goal's or syllabus's name), not as its first.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(label);
    row->addWidget(combo);
    return combo;
}

} // namespace

ClassWindow::ClassWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ClassWindow"));
    setWindowTitle(QStringLiteral("Corvantis Class"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    Views = new QTabBar(central);
    Views->setObjectName(QStringLiteral("Views"));
    Views->setAccessibleName(QStringLiteral("View"));
    // Tabs are added in the order of the View enum, so currentIndex can be cast to View and
    // UnreadView names the last tab.
    for (const char* view : {"Class Matrix", "Gradebook", "Gains", "Item Analysis", "Timeline", "Confidence", "Not Read"})
        Views->addTab(QString::fromLatin1(view));
    layout->addWidget(Views);

    auto* filters = new QHBoxLayout;
    // The buddy lets the mnemonic, Alt+L here, put the focus on the combo box.
    Level = labelled(QStringLiteral("&Level:"), QStringLiteral("Level"), filters, central);
    Level->addItems({QStringLiteral("Goals"), QStringLiteral("Skills"), QStringLiteral("Tasks")});
    Goal = labelled(QStringLiteral("&Goal:"), QStringLiteral("Goal"), filters, central);
    Syllabus = labelled(QStringLiteral("S&yllabus:"), QStringLiteral("Syllabus"), filters, central);
    Test = labelled(QStringLiteral("T&est:"), QStringLiteral("Test"), filters, central);
    Test->addItems({QStringLiteral("Post-test"), QStringLiteral("Pretest")});
    Student = labelled(QStringLiteral("St&udent:"), QStringLiteral("Student"), filters, central);
    filters->addStretch(1);
    layout->addLayout(filters);

    Caption = new QLabel(central);
    Caption->setObjectName(QStringLiteral("Caption"));
    layout->addWidget(Caption);
    Table = new QTableView(central);
    Table->setObjectName(QStringLiteral("ClassTable"));
    Table->setAccessibleName(QStringLiteral("Class table"));
    // Sorting goes through m_sorted, so the source rows in m_items keep the model's order for
    // Refresh to reset to.
    Table->setSortingEnabled(true);
    Table->setAlternatingRowColors(true);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 8);
    m_items = new QStandardItemModel(this);
    m_sorted = new ClassSortModel(this);
    m_sorted->setSourceModel(m_items);
    Table->setModel(m_sorted);
    layout->addWidget(Table, 1);
    Note = new QLabel(central);
    Note->setObjectName(QStringLiteral("Note"));
    Note->setWordWrap(true);
    Note->setTextFormat(Qt::RichText);
    layout->addWidget(Note);
    setCentralWidget(central);

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Reading = new QProgressBar(this);
    Reading->setObjectName(QStringLiteral("Reading"));
    Reading->setAccessibleName(QStringLiteral("Journals read"));
    Reading->setMaximumWidth(220);
    // The progress bar is shown only while journals are being read.
    Reading->hide();
    statusBar()->addWidget(Status, 1);
    statusBar()->addPermanentWidget(Reading);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Export"));
    file->addAction(QStringLiteral("View as &CSV..."), this, [this] { ChooseExport(QStringLiteral("csv")); });
    file->addAction(QStringLiteral("View as &Spreadsheet..."), this, [this] { ChooseExport(QStringLiteral("fods")); });
    file->addAction(QStringLiteral("View as &PDF..."), this, [this] { ChooseExport(QStringLiteral("pdf")); });
    file->addSeparator();
    file->addAction(QStringLiteral("Class Records as &xAPI..."), this, [this] { ChooseExport(QStringLiteral("xapi")); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), this, &QWidget::close)->setShortcut(QKeySequence::Quit);

    connect(Views, &QTabBar::currentChanged, this, [this] { Refresh(); });
    for (QComboBox* combo : {Level, Goal, Syllabus, Test, Student})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    resize(1100, 640);
    // The first Refresh runs on an empty model, so the window has headers and a caption before any
    // course is opened.
    Refresh();
}

bool ClassWindow::OpenCourse(const QString& courseId)
{
    m_courseId = courseId;
    // Only the member count is used here, to size the progress bar; the reading gets its own list.
    QList<ClassModel::Member> members = ClassModel::RosterMembers(courseId);
    // The course's database and its class come together from ReadRegistered; the
    // progress is shown the same way as for a class given directly.
    m_reading = true;
    Reading->show();
    // The maximum is at least 1, because a 0-to-0 range would turn the bar into a busy indicator
    // when the roster is empty.
    Reading->setRange(0, std::max(1, int(members.size())));
    Reading->setValue(0);
    QString reason;
    const bool read = m_model.ReadRegistered(courseId, reason, [this](int done, int total) {
        Reading->setValue(done);
        Status->setText(QStringLiteral("Reading journal %1 of %2...").arg(done).arg(total));
        // Only painting: a click during the reading waits until it is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_reading = false;
    Reading->hide();
    // On failure the choices and view are still refreshed, so the window shows whatever the model
    // holds.
    if (!read) {
        Status->setText(reason);
        FillChoices();
        Refresh();
        return false;
    }
    FillChoices();
    Refresh();
    return true;
}

bool ClassWindow::OpenClass(const QString& courseDatabase, const QList<ClassModel::Member>& members)
{
    m_reading = true;
    Reading->show();
    Reading->setRange(0, std::max(1, int(members.size())));
    QString reason;
    const bool read = m_model.Read(courseDatabase, members, reason, [this](int done, int total) {
        Reading->setValue(done);
        Status->setText(QStringLiteral("Reading journal %1 of %2...").arg(done).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_reading = false;
    Reading->hide();
    if (!read)
        Status->setText(reason);
    FillChoices();
    Refresh();
    return read;
}

void ClassWindow::FillChoices()
{
    const CourseOutline& outline = m_model.Outline();
    setWindowTitle(outline.name.isEmpty() ? QStringLiteral("Corvantis Class")
                                          : QStringLiteral("Corvantis Class - ") + outline.name);
    // Blocked signals keep each clear and add from running Refresh while half of the lists are
    // filled; the callers refresh once afterwards.
    for (QComboBox* combo : {Goal, Syllabus, Student})
        combo->blockSignals(true);
    Goal->clear();
    Goal->addItem(QStringLiteral("All goals"));
    for (const CourseOutline::Goal& goal : outline.goals)
        Goal->addItem(goal.name);
    Syllabus->clear();
    Syllabus->addItem(QStringLiteral("Entire course"));
    for (const CourseOutline::Syllabus& syllabus : outline.syllabi)
        Syllabus->addItem(syllabus.name);
    Student->clear();
    for (const StudentRecord& s : m_model.Students())
        Student->addItem(QStringLiteral("%1 (%2)").arg(s.name, s.id), s.id);
    for (QComboBox* combo : {Goal, Syllabus, Student})
        combo->blockSignals(false);
    int unread = 0;
    for (const StudentRecord& s : m_model.Students())
        unread += s.readable ? 0 : 1;
    // Shows, for example, "Not Read (3)" when three journals could not be read, and the plain
    // title when none failed.
    Views->setTabText(UnreadView, unread ? QStringLiteral("Not Read (%1)").arg(unread) : QStringLiteral("Not Read"));
    // With no students the status line is left alone, so a failure reason set just before stays
    // visible.
    if (!m_model.Students().isEmpty())
        Status->setText(QStringLiteral("%1 students, %2 journals read.").arg(m_model.Students().size()).arg(m_model.Students().size() - unread));
}

ClassModel::Filter ClassWindow::CurrentFilter() const
{
    ClassModel::Filter filter;
    // The leading "All goals" and "Entire course" entries become -1; each outline entry becomes
    // its position in the outline.
    filter.goal = Goal->currentIndex() - 1;
    filter.syllabus = Syllabus->currentIndex() - 1;
    return filter;
}

void ClassWindow::ShowView(View view)
{
    Views->setCurrentIndex(view);
}

ClassTable ClassWindow::CurrentTable(bool forRecords) const
{
    // A combo with no current item reports -1; it is raised to 0, the first level.
    const auto level = ClassModel::Level(std::max(0, Level->currentIndex()));
    switch (View(Views->currentIndex())) {
    case MatrixView:
        // Only the matrix has a separate records form, used by the CSV and spreadsheet exports;
        // the other views ignore forRecords.
        return forRecords ? m_model.MatrixRecords(level, CurrentFilter()) : m_model.Matrix(level, CurrentFilter());
    case GradebookView:
        return m_model.Gradebook(level, CurrentFilter());
    case GainsView:
        return m_model.Gains(CurrentFilter());
    case ItemsView:
        // Index 1 is "Pretest", so true asks for the pretest's items and false for the
        // post-test's.
        return m_model.Items(Test->currentIndex() == 1, CurrentFilter());
    case TimelineView:
        return m_model.Timeline(Student->currentIndex());
    case ConfidenceView:
        return m_model.Confidence();
    case UnreadView:
        return m_model.Unreadable();
    }
    return {};
}

void ClassWindow::Refresh()
{
    // While the model is being read, its tables are incomplete; the opening method refreshes once
    // the reading ends.
    if (m_reading)
        return;
    const View view = View(Views->currentIndex());
    // Each filter is enabled only for the views whose table takes it; Syllabus follows Goal
    // because both feed CurrentFilter.
    Level->setEnabled(view == MatrixView || view == GradebookView);
    Goal->setEnabled(view == MatrixView || view == GradebookView || view == GainsView || view == ItemsView);
    Syllabus->setEnabled(Goal->isEnabled());
    Test->setEnabled(view == ItemsView);
    Student->setEnabled(view == TimelineView);

    const ClassTable table = CurrentTable();
    Caption->setText(table.title);
    m_items->clear();
    m_items->setHorizontalHeaderLabels(table.headers);
    for (int r = 0; r < table.rows.size(); ++r) {
        QList<QStandardItem*> cells;
        // The last footerRows rows are the footer; with 10 rows and 2 footer rows, rows 8 and 9.
        const bool footer = r >= table.rows.size() - table.footerRows;
        for (int c = 0; c < table.rows[r].size(); ++c) {
            const QVariant& value = table.rows[r][c];
            // A row or column beyond the heat grid gets an invalid heat, which means no colour and
            // no heat sort value.
            const QVariant heat = r < table.heat.size() ? table.heat[r].value(c) : QVariant();
            auto* item = new QStandardItem(table.shownText(r, c));
            // A heat map's cell sorts by its score, whatever its text says besides.
            item->setData(table.heat.isEmpty() || c < 2 ? value : heat, kSortRole);
            item->setData(footer, kFooterRole);
            // A text held to a narrower column than it needs reads whole on hovering.
            if (value.typeId() == QMetaType::QString && item->text().size() > 30)
                item->setToolTip(item->text());
            if (heat.isValid()) {
                item->setBackground(ClassTable::heatColour(heat.toDouble()));
                item->setForeground(ClassTable::heatTextColour(heat.toDouble()));
                // This tooltip replaces any long-text tooltip set just above for the same cell.
                if (table.belowPassing(r, c))
                    item->setToolTip(QStringLiteral("Below the passing score"));
            }
            const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double;
            item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (footer) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            cells.append(item);
        }
        m_items->appendRow(cells);
    }
    // Column -1 clears the sort indicator and the proxy returns to source order, so a new table
    // never opens sorted by a column chosen for the old one.
    Table->sortByColumn(-1, Qt::AscendingOrder);
    m_sorted->sort(-1);
    Table->resizeColumnsToContents();
    // A long text (a question, a reason) is held to a part of the window, so that the
    // columns after it stay in sight.
    const int widest = std::max(240, width() / 3);
    for (int c = 0; c < Table->model()->columnCount(); ++c)
        Table->setColumnWidth(c, std::min(Table->columnWidth(c), widest));
    // The note is escaped because the label shows rich text; only the legend added next is meant
    // as markup.
    QString note = table.note.toHtmlEscaped();
    if (!table.heat.isEmpty())
        note = HeatLegend() + QStringLiteral("<br>") + note;
    Note->setText(note);
    Note->setVisible(!note.isEmpty());
}

QString ClassWindow::HeatLegend()
{
    QString legend = QStringLiteral("Score: ");
    // Five swatches, each drawn in the colour the matrix gives that score and in its text colour,
    // so the legend matches the cells.
    for (const int score : {0, 25, 50, 75, 100})
        legend += QStringLiteral("<span style=\"background-color:%1; color:%2\">&nbsp;%3&nbsp;</span>")
                      .arg(ClassTable::heatColour(score).name(), ClassTable::heatTextColour(score).name())
                      .arg(score);
    return legend + QStringLiteral("&nbsp; \u25bc below the student's passing score &nbsp; no colour: no answers");
}

bool ClassWindow::ExportTo(const QString& kind, const QString& path, QString& reason)
{
    // CSV and spreadsheet take the records form of the table; the PDF takes the table as shown,
    // titled with the course name and the current time.
    if (kind == QLatin1String("csv"))
        return ClassExportCsv(CurrentTable(true), path, reason);
    if (kind == QLatin1String("fods"))
        return ClassExportSpreadsheet({CurrentTable(true)}, path, reason);
    if (kind == QLatin1String("pdf"))
        return ClassExportPdf(CurrentTable(), {m_model.Outline().name, UtilsClock().now()}, path, reason);
    if (kind == QLatin1String("xapi")) {
        XapiExport records;
        if (!XapiBuildStatements(m_model, {XapiHomePage(), UtilsClock().now()}, records, reason))
            return false;
        const QByteArray document = XapiDocument(records.statements);
        // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed
        // write leaves any existing file at path unchanged.
        QSaveFile file(path);
        // A short write counts as a failure as well as a failed open or commit.
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit()) {
            reason = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
            return false;
        }
        return true;
    }
    reason = QStringLiteral("Unknown export: %1").arg(kind);
    return false;
}

void ClassWindow::ChooseExport(const QString& kind)
{
    // Any kind not listed, in practice "xapi", gets the JSON filter.
    const QString filter = kind == QLatin1String("csv")    ? QStringLiteral("CSV files (*.csv)")
                           : kind == QLatin1String("fods") ? QStringLiteral("Spreadsheets (*.fods)")
                           : kind == QLatin1String("pdf")  ? QStringLiteral("PDF files (*.pdf)")
                                                           : QStringLiteral("xAPI statements (*.json)");
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QString(), filter);
    if (path.isEmpty())
        return;
    // A missing suffix is added and an existing one kept regardless of case: "class" becomes
    // "class.json" for xapi, while "marks.CSV" stays as it is.
    const QString suffix = QLatin1Char('.') + (kind == QLatin1String("xapi") ? QStringLiteral("json") : kind);
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    QString reason;
    // The outcome, success or the reason for failure, goes to the status line.
    Status->setText(ExportTo(kind, path, reason) ? QStringLiteral("Exported to %1").arg(path) : reason);
}
