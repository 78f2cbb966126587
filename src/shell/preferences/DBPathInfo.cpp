/*
 * A dialog for four directories, two for the workshop and two for the current course, each with a
 * line edit and a browse button. SetUp fills the edits from the workshop, the globals and the
 * registry. A browse button's proposed file and filter come from FilesOfRow. OK checks every path,
 * asks before keeping one that is not an existing directory, and then writes the values back.
 * ShellShowPathInfo runs set-up and display modally and reports whether OK was pressed.
 */
#include "shell/preferences/DBPathInfo.h"

#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "shell/ShowForm.h"
#include "students/Workshop.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The row order must match kLabels, kAccessible and the table in FilesOfRow; rows before LabFiles
// go in the workshop frame.
enum Row { WaveFiles = 0, Tutorials = 1, LabFiles = 2, Answers = 3 };

const char* const kLabels[DBPathInfo::Rows] = {"&Wave Files:", "&Tutorials:", "&Lab Files:", "&Answers:"};
const char* const kAccessible[DBPathInfo::Rows] = {"Wave files directory", "Tutorials directory", "Lab files directory",
                                                   "Answers directory"};

} // namespace

bool DBPathInfo::FilesOfRow(int row, RowFiles& files)
{
    struct PathRow {
        const char* file;
        const char* pattern;
        const char* filterName;
    };
    // One entry per row: the file the browse dialog proposes, a pattern, and that pattern's filter
    // name. An empty pattern offers All Files only.
    static const PathRow pathRows[Rows] = {
        {"stop.wav", "*.wav", "Corvantis Waves"},
        {"Tutorial", "", "Corvantis Tutorial"},
        {"About.hlp", "*.hlp", "Course About"},
        {"Answers.txt", "", "Course Answers"},
    };
    if (row < 0 || row >= Rows) {
        UtilsDebugMessage(QStringLiteral("Index not handled: %1").arg(row));
        return false;
    }
    const PathRow& path = pathRows[row];
    const QString pattern = QString::fromLatin1(path.pattern);
    files.defaultFile = QString::fromLatin1(path.file);
    // Filter pairs are written "name|pattern" and joined by '|'; row 0 gives "All Files
    // (*.*)|*.*|Corvantis Waves(*.wav)|*.wav".
    files.filter = QStringLiteral("All Files (*.*)|*.*");
    if (!pattern.isEmpty())
        files.filter += QStringLiteral("|") + QString::fromLatin1(path.filterName) + QStringLiteral("(") + pattern
                        + QStringLiteral(")|") + pattern;
    return true;
}

DBPathInfo::DBPathInfo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBPathInfo"));
    setWindowTitle(QStringLiteral("Path Info"));

    auto* workshopFrame = new QGroupBox(QStringLiteral("Corvantis Workshop"), this);
    m_courseFrame = new QGroupBox(this);
    // Rows 0 and 1 go in the workshop frame, rows 2 and 3 in the course frame, whose title SetUp
    // fills in.
    QGroupBox* frames[Rows] = {workshopFrame, workshopFrame, m_courseFrame, m_courseFrame};
    auto* workshopGrid = new QGridLayout(workshopFrame);
    auto* courseGrid = new QGridLayout(m_courseFrame);
    QList<QLabel*> labels;
    for (int row = 0; row < Rows; ++row) {
        QGroupBox* frame = frames[row];
        QGridLayout* grid = row < LabFiles ? workshopGrid : courseGrid;
        auto* label = new QLabel(QString::fromLatin1(kLabels[row]), frame);
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QStringLiteral("Directory%1").arg(row));
        edit->setAccessibleName(QString::fromLatin1(kAccessible[row]));
        edit->setMinimumWidth(300);
        label->setBuddy(edit);
        labels.append(label);
        auto* browse = new QPushButton(QStringLiteral("..."), frame);
        browse->setObjectName(QStringLiteral("Browse%1").arg(row));
        browse->setAccessibleName(QStringLiteral("Browse for the ") + QString::fromLatin1(kAccessible[row]).toLower());
        browse->setToolTip(QStringLiteral("Browse"));
        browse->setAutoDefault(false);
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
        // The row is captured by value, so each button browses its own row.
        connect(browse, &QPushButton::clicked, this, [this, row] { this->browse(row); });
        const int line = row % 2;
        grid->addWidget(label, line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(browse, line, 2);
        grid->setColumnStretch(1, 1);
        m_directories[row] = edit;
        m_browseButtons[row] = browse;
    }

    // The two frames' boxes line up.
    int labelWidth = 0;
    // Every label is widened to the widest one, so the edit columns of both frames start at the
    // same x.
    for (QLabel* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(labelWidth);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Only OK is a default button, so Enter in an edit presses OK rather than a browse button.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DBPathInfo::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* frameColumn = new QVBoxLayout;
    frameColumn->addWidget(workshopFrame);
    frameColumn->addWidget(m_courseFrame);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(frameColumn, 1);
    layout->addLayout(buttons);
    setTabOrder(m_directories[0], m_browseButtons[0]);
}

QLineEdit* DBPathInfo::Directory(int row) const
{
    // An out-of-range row gives nullptr instead of reading past the arrays.
    return row >= 0 && row < Rows ? m_directories[row] : nullptr;
}

QPushButton* DBPathInfo::Browse(int row) const
{
    return row >= 0 && row < Rows ? m_browseButtons[row] : nullptr;
}

QPushButton* DBPathInfo::Button(const QString& name) const
{
    // Buttons are found by object name, e.g. "OK", "Cancel" or "Browse2".
    return findChild<QPushButton*>(name);
}

// Must run before the dialog is shown; the constructor leaves every edit empty and the course
// frame untitled.
void DBPathInfo::SetUp()
{
    Registry registry;
    m_courseFrame->setTitle(Globals().currentCourseName);
    m_directories[WaveFiles]->setText(Workshop().WaveDir);
    m_directories[Tutorials]->setText(registry.TutorPathEntry());
    m_directories[LabFiles]->setText(Globals().labsDir);
    m_directories[Answers]->setText(registry.AnswersPathEntry());
}

void DBPathInfo::browse(int row)
{
    RowFiles files;
    if (!FilesOfRow(row, files))
        return;
    // The edit's text is the starting directory; when the browse is cancelled the edit keeps its
    // text.
    QString directory = m_directories[row]->text();
    QString file = files.defaultFile;
    if (DialogsBrowse(file, directory, files.filter))
        m_directories[row]->setText(directory);
}

void DBPathInfo::ok()
{
    for (int row = 0; row < Rows; ++row) {
        QLineEdit* edit = m_directories[row];
        const QString path = edit->text();
        // An empty labfiles path stops OK outright; other empty paths go on to the directory check
        // and the question below.
        if (row == LabFiles && path.isEmpty()) {
            edit->setFocus();
            UtilsMessage(QStringLiteral("You must specify a labfiles directory."));
            return;
        }
        if (UtilsIsDirectory(path))
            continue;
        // The default answer is No, so pressing Enter keeps the dialog open with focus on that
        // path; only Yes moves on to the next row.
        if (UtilsAsk(QStringLiteral("Path not found: ") + path + Globals().lineBreak
                         + QStringLiteral("Do you want to use this path anyway?"),
                     MsgBox::YesNo + MsgBox::DefaultButton2)
            != MsgBox::Yes) {
            edit->setFocus();
            return;
        }
    }
    // Reached only after every row has passed. The wave and labfile paths take effect at once in
    // the workshop and globals, and all four are stored in the registry.
    Workshop().WaveDir = m_directories[WaveFiles]->text();
    Globals().labsDir = m_directories[LabFiles]->text();
    Registry registry;
    registry.SetWavePath(m_directories[WaveFiles]->text());
    registry.SetTutorPath(m_directories[Tutorials]->text());
    registry.SetLabsPath(m_directories[LabFiles]->text());
    registry.SetAnswersPath(m_directories[Answers]->text());
    // dialogResult 1 together with accept marks the dialog as confirmed.
    Globals().dialogResult = 1;
    accept();
}

bool ShellShowPathInfo(QWidget* parent)
{
    DBPathInfo dialog(parent);
    dialog.SetUp();
    // True only when UtilsShowForm reports 1, which ok() sets; Cancel gives false.
    return UtilsShowForm(&dialog, true) == 1;
}
