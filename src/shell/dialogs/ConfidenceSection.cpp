/*
 * Fills a group box with a two-row table of confidence figures, one row for the pretest and one
 * for the post-test, and a list of answers the student was sure of but got wrong. The constructor
 * builds every label once. Show only rewrites their texts from a CalibrationReport, so the table's
 * shape never changes after construction. Figures are found by object name through Figure.
 */
#include "shell/dialogs/ConfidenceSection.h"

#include "course/Calibration.h"
#include "course/CourseObject.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Object-name suffixes of the seven figure columns, parallel to kHeads: entry i of each names the
// same column, and Show's texts list keeps this order too.
const QStringList kColumns = {QStringLiteral("SureRight"),    QStringLiteral("SureWrong"),
                              QStringLiteral("UnsureRight"),  QStringLiteral("UnsureWrong"),
                              QStringLiteral("SureAccuracy"), QStringLiteral("UnsureAccuracy"),
                              QStringLiteral("Verdict")};
// Captions over the columns; they also build each figure's accessible description, so the
// post-test figure under "Sure, wrong" is described as "PostTest Sure, wrong".
const QStringList kHeads = {QStringLiteral("Sure, right"),   QStringLiteral("Sure, wrong"), QStringLiteral("Unsure, right"),
                            QStringLiteral("Unsure, wrong"), QStringLiteral("Sure % right"), QStringLiteral("Unsure % right"),
                            QStringLiteral("Verdict")};

QString accuracyText(int accuracy)
{
    // A negative accuracy shows as "-", any other as its whole number, so 75 becomes "75".
    return accuracy < 0 ? QStringLiteral("-") : QString::number(accuracy);
}

} // namespace

ConfidenceSection::ConfidenceSection(QWidget* parent)
    : QGroupBox(QStringLiteral("Confidence"), parent)
{
    setObjectName(QStringLiteral("Confidence"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    // Column 0 holds the row names, so heads and figures sit one grid column to the right of their
    // index.
    for (int column = 0; column < kHeads.size(); ++column) {
        auto* head = new QLabel(kHeads[column], this);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->setWordWrap(true);
        grid->addWidget(head, 0, column + 1);
    }
    const QStringList rows = {QStringLiteral("PreTest"), QStringLiteral("PostTest")};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows[row], this), row + 1, 0);
        for (int column = 0; column < kColumns.size(); ++column) {
            auto* figure = new QLabel(this);
            // Names are "Pre" or "Post" plus the column suffix, e.g. "PostUnsureAccuracy", which
            // is what Figure looks up.
            figure->setObjectName((row == 0 ? QStringLiteral("Pre") : QStringLiteral("Post")) + kColumns[column]);
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The figure is read as itself; what it counts rides along as its description.
            figure->setAccessibleDescription(rows[row] + QLatin1Char(' ') + kHeads[column]);
            grid->addWidget(figure, row + 1, column + 1);
            // Filled row by row, so the figure of row r and column c is at r * 7 + c, the index
            // Show writes to.
            m_figures.append(figure);
        }
    }
    NotRecorded = new QLabel(this);
    NotRecorded->setObjectName(QStringLiteral("NotRecorded"));
    NotRecorded->setWordWrap(true);
    auto* listCaption = new QLabel(QStringLiteral("&Sure but wrong:"), this);
    SureButWrongList = new QListWidget(this);
    SureButWrongList->setObjectName(QStringLiteral("SureButWrong"));
    SureButWrongList->setAccessibleName(QStringLiteral("Sure but wrong"));
    SureButWrongList->setFixedHeight(SureButWrongList->fontMetrics().height() * 5 + 8);
    listCaption->setBuddy(SureButWrongList);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addLayout(grid);
    layout->addWidget(NotRecorded);
    layout->addWidget(listCaption);
    layout->addWidget(SureButWrongList);
}

QLabel* ConfidenceSection::Figure(const QString& name) const
{
    return findChild<QLabel*>(name);
}

// Every figure is rewritten and the list rebuilt on each call, so nothing from an earlier object
// stays; the return value only says whether the journal could be read.
bool ConfidenceSection::Show(Database* db, const TreeObject* object)
{
    CalibrationReport report;
    // A null database or object skips CalibrationRead and counts as a failed read.
    const bool read = db && object && CalibrationRead(db, object, report);
    if (!read)
        report = {};
    const ConfidenceCounts* tests[] = {&report.preTest, &report.postTest};
    for (int row = 0; row < 2; ++row) {
        const ConfidenceCounts& c = *tests[row];
        const QStringList texts = {QString::number(c.sureRight),
                                   QString::number(c.sureWrong),
                                   QString::number(c.unsureRight),
                                   QString::number(c.unsureWrong),
                                   accuracyText(c.sureAccuracy()),
                                   accuracyText(c.unsureAccuracy()),
                                   CalibrationVerdictText(CalibrationVerdictOf(c))};
        for (int column = 0; column < kColumns.size(); ++column)
            m_figures[row * kColumns.size() + column]->setText(texts[column]);
    }
    // One count for both tests; the label is hidden at zero and uses the singular for exactly one.
    const int notRecorded = report.preTest.notRecorded + report.postTest.notRecorded;
    NotRecorded->setVisible(notRecorded > 0);
    NotRecorded->setText(notRecorded == 1 ? QStringLiteral("1 answer: confidence not recorded")
                                          : QStringLiteral("%1 answers: confidence not recorded").arg(notRecorded));

    // Skill by skill, in the order the skills first come up.
    SureButWrongList->clear();
    // Distinct skill IDs in order of first appearance: entries for skills 4, 9, 4 give the order 4
    // then 9, and both skill-4 answers go under one heading.
    QList<qint32> skills;
    for (const SureButWrong& s : report.sureButWrong) {
        if (!skills.contains(s.skillId))
            skills.append(s.skillId);
    }
    for (const qint32 skillId : skills) {
        bool headed = false;
        // Each skill rescans the whole report, so its answers keep the report's order.
        for (const SureButWrong& s : report.sureButWrong) {
            if (s.skillId != skillId)
                continue;
            if (!headed) {
                auto* head = new QListWidgetItem(s.skillName, SureButWrongList);
                QFont bold = head->font();
                bold.setBold(true);
                head->setFont(bold);
                // Enabled but not selectable, so a heading cannot be picked as if it were an
                // answer.
                head->setFlags(Qt::ItemIsEnabled);
                headed = true;
            }
            // A question without a name is shown by its ID, e.g. "question 12".
            const QString question = s.questionName.isEmpty() ? QStringLiteral("question %1").arg(s.questionId) : s.questionName;
            new QListWidgetItem(QStringLiteral("    Revisit Task %1 - %2: %3 (%4)")
                                    .arg(s.taskNumber)
                                    .arg(s.taskName, question, s.preTest ? QStringLiteral("pretest") : QStringLiteral("post-test")),
                                SureButWrongList);
        }
    }
    // An empty report, including the one left after a failed read, shows the single entry "None".
    if (report.sureButWrong.isEmpty())
        new QListWidgetItem(QStringLiteral("None"), SureButWrongList);
    return read;
}
