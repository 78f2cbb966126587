/*
 * Builds the New Student dialog: an optional welcome panel (picture, introduction and a help box)
 * above a form of four line edits described by kFields, then OK and Cancel. The dialog filters
 * each field's focus events itself. Focus entering a field shows that field's help, and focus
 * leaving clears it. Leaving a non-empty full name calls propose(), which lets NewStudentProposals
 * fill the first name, student ID and directory. accept() runs NewStudentOK over the entered
 * fields, which can set the overwrite flag and madeFrom and names the field to refocus on failure;
 * callers read fields(), overwrite() and madeFrom() after OK.
 */
#include "shell/students/DBNewStudent.h"

#include "shell/students/SelectOnFocus.h"
#include "shell/students/StudentPicture.h"
#include "students/Workshop.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One form row; the constructor stores row i's edit at m_login[i], which is then indexed both by
// position and by the StudentFields constants.
struct FieldSpec {
    const char* label;
    const char* name;
    // A maxLength of 0 leaves the edit's own limit in place, as for the directory row.
    int maxLength;
    // The help text is shown in the help box while the field has the focus and also becomes the
    // field's accessible description.
    const char* help;
};

const std::array<FieldSpec, 4> kFields = {{
    {"&Full Name:", "FullName", kFullNameLength,
     "First and last name as you would like it to appear on any student reports."},
    {"&First Name:", "FirstName", kFirstNameLength, "Familiar name that you would like me to use when talking to you."},
    {"Student &ID:", "StudentID", kStudentIdLength,
     "Your unique student ID that you will use when logging into future Corvantis sessions."},
    {"&Directory:", "Directory", 0,
     "Directory where you would like to store your course progress information.  The directory does not need to "
     "currently exist."},
}};

} // namespace

DBNewStudent::DBNewStudent(const QString& studentId, bool welcome, QWidget* parent)
    : FixedDialog(QStringLiteral("New Student"), true, parent)
{
    setObjectName(QStringLiteral("DBNewStudent"));

    m_welcome = new QFrame(this);
    m_welcome->setObjectName(QStringLiteral("Welcome"));
    auto* picture = new QLabel(m_welcome);
    // pixelsX(1200) by pixelsY(1800) comes to 80 by 120 pixels at 15 twips per pixel.
    picture->setPixmap(StudentPicture(pixelsX(1200), pixelsY(1800)));
    picture->setAccessibleName(QStringLiteral("Student picture"));
    // The introduction depends on whether the workshop runs in multi-user mode and whether a
    // student ID was passed in.
    m_info = new QLabel(NewStudentInfoText(Workshop().MultiUserMode, !studentId.isEmpty()), m_welcome);
    m_info->setObjectName(QStringLiteral("Info"));
    m_info->setWordWrap(true);
    m_helpText = new QLabel(m_welcome);
    m_helpText->setObjectName(QStringLiteral("HelpText"));
    m_helpText->setWordWrap(true);
    m_helpText->setFrameShape(QFrame::Box);
    m_helpText->setMargin(4);
    m_helpText->setAutoFillBackground(true);
    // The help box borrows the tooltip colours so it reads as a tip; autoFillBackground above is
    // what makes the Window colour get painted at all.
    QPalette tip = m_helpText->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    m_helpText->setPalette(tip);
    // Room for the longest help text, so the dialog does not jump as the focus moves.
    m_helpText->setMinimumHeight(m_helpText->fontMetrics().lineSpacing() * 3 + 12);
    m_helpText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->addWidget(m_info);
    text->addStretch();
    text->addWidget(m_helpText);
    auto* welcomeLayout = new QHBoxLayout(m_welcome);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);
    welcomeLayout->addWidget(picture, 0, Qt::AlignTop);
    welcomeLayout->addLayout(text, 1);

    auto* form = new QFormLayout;
    // Each field gets select-on-focus and this dialog as a second event filter; its accessible
    // name is the label without '&' and ':', so "&Full Name:" becomes "Full Name".
    for (int i = 0; i < int(kFields.size()); ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(kFields[i].name));
        if (kFields[i].maxLength > 0)
            field->setMaxLength(kFields[i].maxLength);
        auto* label = new QLabel(QString::fromLatin1(kFields[i].label), this);
        label->setBuddy(field);
        field->setAccessibleName(label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        field->setAccessibleDescription(QString::fromLatin1(kFields[i].help));
        SelectOnFocus::install(field);
        field->installEventFilter(this);
        form->addRow(label, field);
        m_login[i] = field;
    }
    // 4400 twips is 293 pixels at 15 twips per pixel, room for a long path.
    m_login[StudentFields::Directory]->setMinimumWidth(pixelsX(4400));

    // OK and Cancel reach QDialog::accept and reject, which dispatch to this class's accept()
    // override.
    const auto [buttons, ok, cancel] = okCancelBox();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_welcome);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Opened from the roster the dialog is the four fields alone.
    m_welcome->setVisible(welcome);

    // Tab runs through the four fields in kFields order, then OK, then Cancel.
    for (int i = 0; i + 1 < int(m_login.size()); ++i)
        setTabOrder(m_login[i], m_login[i + 1]);
    setTabOrder(m_login.back(), ok);
    setTabOrder(ok, cancel);

    // A student ID passed in becomes the full name, and the other three fields are proposed from
    // it before the dialog shows.
    if (!studentId.isEmpty()) {
        m_login[StudentFields::FullName]->setText(studentId);
        propose();
    }
    m_login[StudentFields::FullName]->setFocus(Qt::OtherFocusReason);
}

StudentFields DBNewStudent::fields() const
{
    // Reads the four edits in form order into a StudentFields aggregate.
    return {m_login[0]->text(), m_login[1]->text(), m_login[2]->text(), m_login[3]->text()};
}

void DBNewStudent::propose()
{
    // Proposals start from all four current texts, but only the first name, student ID and
    // directory are written back, so leaving the full name again overwrites any edits made to
    // those three.
    StudentFields proposed = fields();
    NewStudentProposals(proposed);
    m_login[StudentFields::FirstName]->setText(proposed.firstName);
    m_login[StudentFields::StudentID]->setText(proposed.studentId);
    m_login[StudentFields::Directory]->setText(proposed.directory);
}

bool DBNewStudent::eventFilter(QObject* watched, QEvent* event)
{
    // Events for objects other than the four fields go straight to the base filter.
    const auto at = std::find(m_login.begin(), m_login.end(), watched);
    if (at != m_login.end()) {
        const int index = int(at - m_login.begin());
        if (event->type() == QEvent::FocusIn) {
            m_helpText->setText(QString::fromLatin1(kFields[index].help));
        } else if (event->type() == QEvent::FocusOut) {
            m_helpText->clear();
            // Leaving the full name empty keeps whatever the other fields hold.
            if (index == StudentFields::FullName && !(*at)->text().isEmpty())
                propose();
        }
    }
    // The event is passed on to the base filter rather than consumed here.
    return FixedDialog::eventFilter(watched, event);
}

void DBNewStudent::accept()
{
    StudentFields entered = fields();
    // NewStudentOK can change focus to name the field at fault; it starts at the full name.
    StudentFields::Field focus = StudentFields::FullName;
    // On failure the named field gets the focus with its text selected, and the dialog stays open.
    if (!NewStudentOK(entered, m_overwrite, m_madeFrom, focus)) {
        m_login[focus]->setFocus(Qt::OtherFocusReason);
        m_login[focus]->selectAll();
        return;
    }
    // The directory as NewStudentOK left it is written back, so fields() reports that form after
    // OK.
    m_login[StudentFields::Directory]->setText(entered.directory);
    FixedDialog::accept();
}
