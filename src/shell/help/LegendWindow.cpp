/*
 * Builds the symbol legend as a stay-on-top window: a body grid of icon and meaning rows above a
 * stretch and a Close button. setMode throws the body away and rebuilds it for the chosen mode. It
 * adds rows through addHeading and addRow, which share the row counter and record each text in
 * m_meanings in display order. The icons are the trees' own MapImages pictures.
 */
#include "shell/help/LegendWindow.h"

#include "course/CourseObject.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapUtils.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The trees' own pictures, drawn twice the size they have in a tree beside `font`'s
// text, so that the marks can be told apart.
QPixmap treeIcon(qint16 type, int done, int toDo, int set, const QWidget* window)
{
    // Doubling the height the font calls for, and passing the device pixel ratio, keeps the
    // picture sharp on high-density screens.
    return MapImages::Picture(set, MapIconIndex(type, done, toDo, set), 2 * MapImages::HeightFor(window->font()),
                              window->devicePixelRatioF());
}

// The check box alone: the left square of an edit picture.
QPixmap checkBox(int toDo, const QWidget* window)
{
    const QPixmap icon = treeIcon(OBJ_SKILL, 0, toDo, MapImages::EditSet, window);
    // Assumes the edit picture starts with its check box: a square as wide as the picture is high,
    // taken from the left edge.
    return icon.copy(0, 0, icon.height(), icon.height());
}

} // namespace

LegendWindow::LegendWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(tr("Symbol Legend"));
    setAccessibleName(tr("Symbol Legend"));
    // Shown from the roadmap's button, the legend leaves the keyboard with the roadmap.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* close = new QPushButton(tr("&Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Room for the whole title on the frame.
    setMinimumWidth(320);
    // setMode inserts the body at index 0, so it sits above the stretch and the Close button added
    // just before.
    setMode(1);
}

void LegendWindow::setMode(int mode)
{
    // Out-of-range modes are treated as 1, so setMode(7) shows the browsing legend and mode() then
    // reports 1.
    if (mode < 1 || mode > 4)
        mode = 1;
    m_mode = mode;
    m_meanings.clear();
    // A fresh body, since a grid keeps the rows it once had.
    delete m_body;
    m_body = new QWidget(this);
    m_rows = new QGridLayout(m_body);
    m_nextRow = 0;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setHorizontalSpacing(10);
    m_rows->setVerticalSpacing(4);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_body);

    // Modes 2 and 4 draw with the edit set, 1 and 3 with the view set. Only mode 1 lists
    // workbooks, only mode 4 lab files, and only modes 2 and 4 get a check-box section.
    const bool edit = mode == 2 || mode == 4;
    const auto icon = [this, edit](qint16 type, int done) {
        return treeIcon(type, done, 0, edit ? MapImages::EditSet : MapImages::ViewSet, this);
    };
    addHeading(tr("Items"));
    addRow(icon(OBJ_COURSE, 0), tr("The course"));
    addRow(icon(OBJ_GOAL, 0), tr("A goal of the course"));
    addRow(icon(OBJ_SKILL, 0), tr("A skill of a goal"));
    addRow(icon(OBJ_TASK, 0), tr("A task of a skill"));
    if (mode == 1)
        addRow(icon(OBJ_WORKBOOK, 0), tr("A workbook (double-click to open it)"));
    if (mode == 4)
        addRow(treeIcon(OBJ_LABFILE, 0, 0, MapImages::EditSet, this), tr("A lab file of a task"));

    addHeading(tr("Progress"));
    addRow(icon(OBJ_TASK, 0), tr("Not done yet"));
    addRow(icon(OBJ_TASK, 1), tr("Done with a passing score"));
    addRow(icon(OBJ_TASK, 2), tr("Done below the passing score"));
    addRow(icon(OBJ_TASK, 3), tr("Skipped"));

    if (mode == 2) {
        addHeading(tr("Syllabus"));
        addRow(checkBox(0, this), tr("Not in the syllabus"));
        addRow(checkBox(1, this), tr("In the syllabus"));
        addRow(checkBox(2, this), tr("Partly in the syllabus"));
    } else if (mode == 4) {
        addHeading(tr("Reset"));
        addRow(checkBox(0, this), tr("Left as it is"));
        addRow(checkBox(1, this), tr("To be reset (a lab file: restored)"));
        addRow(checkBox(2, this), tr("Partly to be reset"));
    }
    // Resizes the window to fit the new rows, so switching to a shorter mode shrinks it.
    adjustSize();
}

QStringList LegendWindow::meanings() const
{
    return m_meanings;
}

void LegendWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LegendWindow::addHeading(const QString& text)
{
    auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), m_body);
    const int row = m_nextRow++;
    // Headings span both columns, and m_meanings gets the plain text without the bold markup. Mode
    // 1 thus lists 11 entries: two headings, five item rows and four progress rows.
    m_rows->addWidget(label, row, 0, 1, 2);
    m_meanings.append(text);
}

void LegendWindow::addRow(const QPixmap& icon, const QString& meaning)
{
    auto* picture = new QLabel(m_body);
    picture->setPixmap(icon);
    auto* text = new QLabel(meaning, m_body);
    // The picture label carries the meaning as its accessible name, so the icon is announced with
    // the same text shown beside it.
    picture->setAccessibleName(meaning);
    const int row = m_nextRow++;
    m_rows->addWidget(picture, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_rows->addWidget(text, row, 1);
    m_meanings.append(meaning);
}
