/*
 * A preferences dialog for the current student: checkboxes for the enabled features, a passing
 * score, multi-user support and two pairs of radio options, with buttons that edit student info
 * and open the path dialog. Widgets get object names at construction and are found again by name
 * through Check, Option and Button, so SetUp and ok depend on those names matching. SetUp copies
 * the stored StudentPreferences into the widgets; ok validates the passing score, reads every
 * widget into a new StudentPreferences and saves it.
 */
#include "shell/preferences/DBProperties.h"

#include "core/Globals.h"
#include "core/Screen.h"
#include "shell/preferences/DBPathInfo.h"
#include "students/Student.h"
#include "students/StudentForms.h"
#include "students/Workshop.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct CheckBoxItem {
    const char* name;
    const char* caption;
};

// Each entry gives the object name that SetUp and ok use to find the checkbox, and its caption,
// where & marks the mnemonic letter.
const CheckBoxItem kChecks[] = {
    {"PreTest", "P&retesting Enabled"},     {"Labs", "&Labs Enabled"},
    {"PostTest", "P&ost-testing Enabled"},  {"Results", "Show &Results"},
    {"AutoSave", "&Auto-save Lab Changes"}, {"CleanupLabs", "&Clean Up Lab Files"},
    {"UseBackdrop", "Use &Backdrop"},
};

} // namespace

std::optional<qint16> DBProperties::ParsePassingScore(const QString& text)
{
    // Matches the number at the start of the text, with optional leading spaces, sign, decimal
    // point and exponent, and ignores whatever follows it.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    // Text with no leading number, empty text included, reads as 0 rather than being rejected.
    if (!match.hasMatch())
        return qint16(0);
    // Examples: "75.6 pts" rounds to 76, "150" is out of range and gives nullopt, and "-0.4"
    // rounds to zero and is accepted.
    const double value = std::round(match.captured(1).toDouble());
    // Written as a negated range test, so a value failing either bound is refused, and NaN is
    // refused as well.
    if (!(value >= 0 && value <= 100))
        return std::nullopt;
    return qint16(value);
}

DBProperties::DBProperties(QWidget* parent)
    : QDialog(parent)
    , m_openPathInfo([this] { return ShellShowPathInfo(this); })
{
    setObjectName(QStringLiteral("DBProperties"));
    setWindowTitle(QStringLiteral("Preferences"));

    auto* checks = new QVBoxLayout;
    for (const CheckBoxItem& item : kChecks) {
        auto* box = new QCheckBox(QString::fromLatin1(item.caption), this);
        box->setObjectName(QString::fromLatin1(item.name));
        checks->addWidget(box);
    }
    checks->addStretch(1);

    auto* scoreLabel = new QLabel(QStringLiteral("&Passing Score:"), this);
    m_passingScore = new QLineEdit(this);
    m_passingScore->setObjectName(QStringLiteral("PassingScore"));
    // Five characters hold any whole score up to 100 or a form such as "99.50"; the width allows
    // five digits plus a margin.
    m_passingScore->setMaxLength(5);
    m_passingScore->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    scoreLabel->setBuddy(m_passingScore);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(scoreLabel);
    scoreRow->addWidget(m_passingScore);
    scoreRow->addStretch(1);

    auto* multiUser = new QCheckBox(QStringLiteral("&Multi-user Support"), this);
    multiUser->setObjectName(QStringLiteral("MultiUser"));

    // Builds a titled frame with two radio buttons. Because they share the frame as parent they
    // are auto-exclusive, so checking one clears the other.
    auto optionFrame = [this](const QString& title, const char* first, const QString& firstCaption, const char* second,
                              const QString& secondCaption) {
        auto* frame = new QGroupBox(title, this);
        auto* a = new QRadioButton(firstCaption, frame);
        a->setObjectName(QString::fromLatin1(first));
        auto* b = new QRadioButton(secondCaption, frame);
        b->setObjectName(QString::fromLatin1(second));
        auto* layout = new QHBoxLayout(frame);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addStretch(1);
        return frame;
    };
    QGroupBox* messages = optionFrame(QStringLiteral("Tutor Messages"), "Verbose", QStringLiteral("&Verbose"), "Terse",
                                      QStringLiteral("&Terse"));
    QGroupBox* launch = optionFrame(QStringLiteral("Launching Labs"), "Automated", QStringLiteral("A&utomated"), "Manual",
                                    QStringLiteral("Ma&nual"));

    auto* middle = new QVBoxLayout;
    middle->addLayout(scoreRow);
    middle->addWidget(multiUser);
    middle->addWidget(messages);
    middle->addWidget(launch);
    middle->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* edit = new QPushButton(QStringLiteral("&Student Info..."), this);
    edit->setObjectName(QStringLiteral("Edit"));
    auto* pathInfo = new QPushButton(QStringLiteral("Path &Info..."), this);
    pathInfo->setObjectName(QStringLiteral("PathInfo"));
    // Only OK stays a default button, so Enter in the score field presses OK.
    for (QPushButton* button : {cancel, edit, pathInfo})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DBProperties::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit, &QPushButton::clicked, this, &DBProperties::studentInfo);
    connect(pathInfo, &QPushButton::clicked, this, [this] { m_openPathInfo(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(edit);
    buttons->addWidget(pathInfo);
    buttons->addStretch(1);

    m_studentDirLabel = new QLabel(QStringLiteral("Student Directory:"), this);
    m_studentDir = new QLabel(this);
    m_studentDir->setObjectName(QStringLiteral("StudentDir"));
    m_studentDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_studentDirLabel->setBuddy(m_studentDir);
    // The student directory row stays hidden until studentInfo succeeds.
    m_studentDirLabel->hide();
    m_studentDir->hide();

    auto* layout = new QGridLayout(this);
    layout->addLayout(checks, 0, 0);
    layout->addLayout(middle, 0, 1);
    layout->addLayout(buttons, 0, 2);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(m_studentDirLabel);
    dirRow->addWidget(m_studentDir, 1);
    layout->addLayout(dirRow, 1, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    setSizeGripEnabled(false);
    // The fixed size constraint sizes the dialog to its layout, so the dialog grows when the
    // student directory row appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCheckBox* DBProperties::Check(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}

QRadioButton* DBProperties::Option(const QString& name) const
{
    return findChild<QRadioButton*>(name);
}

QPushButton* DBProperties::Button(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

bool DBProperties::SetUp()
{
    // When PreferencesRead fails, the widgets are left as built and SetUp returns false.
    StudentPreferences chosen;
    if (!PreferencesRead(chosen))
        return false;
    QCheckBox* multiUser = Check(QStringLiteral("MultiUser"));
    multiUser->setChecked(chosen.multiUser);
    if (chosen.multiUserIsCentres) {
        // The centre's setting: the seat's login may not change it, so it is not offered.
        multiUser->setEnabled(false);
        multiUser->setText(QStringLiteral("&Multi-user Support (set by the training centre)"));
    }
    // Both buttons of each pair are set explicitly, so exactly one of them shows as checked.
    Option(QStringLiteral("Verbose"))->setChecked(chosen.verbose);
    Option(QStringLiteral("Terse"))->setChecked(!chosen.verbose);
    Option(QStringLiteral("Automated"))->setChecked(chosen.autoLaunch);
    Option(QStringLiteral("Manual"))->setChecked(!chosen.autoLaunch);
    Check(QStringLiteral("PreTest"))->setChecked(chosen.preTest);
    Check(QStringLiteral("Labs"))->setChecked(chosen.labs);
    Check(QStringLiteral("PostTest"))->setChecked(chosen.postTest);
    Check(QStringLiteral("Results"))->setChecked(chosen.results);
    Check(QStringLiteral("AutoSave"))->setChecked(chosen.autoSave);
    Check(QStringLiteral("CleanupLabs"))->setChecked(chosen.cleanupLabs);
    Check(QStringLiteral("UseBackdrop"))->setChecked(chosen.useBackdrop);
    // The stored score is shown as a whole number, which ParsePassingScore reads back unchanged.
    m_passingScore->setText(QString::number(chosen.passingScore));
    return true;
}

void DBProperties::ok()
{
    // With no current student, OK does nothing and the dialog stays open.
    if (!Workshop().CurrentStudent)
        return;
    // A score no answer can reach, or one every answer passes, is a typing slip.
    const std::optional<qint16> passingScore = ParsePassingScore(m_passingScore->text());
    // A rejected score keeps the dialog open, with the text selected for retyping.
    if (!passingScore) {
        UtilsMessage(QStringLiteral("The passing score must be a number from 0 to 100."));
        m_passingScore->setFocus();
        m_passingScore->selectAll();
        return;
    }
    hide();
    StudentPreferences chosen;
    chosen.multiUser = Check(QStringLiteral("MultiUser"))->isChecked();
    chosen.verbose = Option(QStringLiteral("Verbose"))->isChecked();
    chosen.autoLaunch = Option(QStringLiteral("Automated"))->isChecked();
    chosen.preTest = Check(QStringLiteral("PreTest"))->isChecked();
    chosen.labs = Check(QStringLiteral("Labs"))->isChecked();
    chosen.postTest = Check(QStringLiteral("PostTest"))->isChecked();
    chosen.results = Check(QStringLiteral("Results"))->isChecked();
    chosen.autoSave = Check(QStringLiteral("AutoSave"))->isChecked();
    chosen.cleanupLabs = Check(QStringLiteral("CleanupLabs"))->isChecked();
    chosen.useBackdrop = Check(QStringLiteral("UseBackdrop"))->isChecked();
    chosen.passingScore = *passingScore;
    PreferencesSave(chosen);
    // dialogResult 1 together with accept marks the dialog as confirmed.
    Globals().dialogResult = 1;
    accept();
}

void DBProperties::studentInfo()
{
    // When the edit does not succeed nothing changes; on success the student directory row is
    // filled from Student::Path and shown.
    if (!PreferencesEditStudent())
        return;
    m_studentDir->setText(Student::Path());
    m_studentDirLabel->show();
    m_studentDir->show();
}
