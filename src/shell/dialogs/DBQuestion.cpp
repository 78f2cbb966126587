#include "shell/dialogs/DBQuestion.h"

#include "shell/ShellWindows.h"
#include "shell/ShowForm.h"
#include "shell/ThemeColours.h"
#include "students/StartupTutor.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

DBQuestion::DBQuestion(const Prompt& prompt)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_pretest(prompt.inputs.value(QStringLiteral("pretest")).toBool())
{
    setWindowTitle(prompt.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("helpContext", m_pretest ? 1086 : 1095);
    // A screen reader reads the question with the window's title.
    setAccessibleDescription(prompt.text);

    auto* testName = new QLabel(prompt.inputs.value(QStringLiteral("name")).toString(), this);
    testName->setObjectName(QStringLiteral("TestName"));
    testName->setWordWrap(true);
    QFont nameFont = testName->font();
    nameFont.setBold(true);
    testName->setFont(nameFont);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Sunken);
    auto* question = new QLabel(QString(prompt.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), m_frame);
    question->setObjectName(QStringLiteral("Question"));
    question->setWordWrap(true);
    question->setFixedWidth(380);
    m_answerArea = new QVBoxLayout;
    m_answerArea->setSpacing(8);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(12, 10, 12, 16);
    frameLayout->setSpacing(8);
    frameLayout->addWidget(question);
    frameLayout->addLayout(m_answerArea);
    frameLayout->addStretch(1);

    const bool trueFalse = prompt.kind == kTrueFalseDialog;
    const QStringList captions = {trueFalse ? QStringLiteral("&Sure") : QStringLiteral("Sure"),
                                  trueFalse ? QStringLiteral("&Unsure") : QStringLiteral("Unsure"), QStringLiteral("S&kip"),
                                  QStringLiteral("Skip &All")};
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("OK%1").arg(i));
        button->setMinimumWidth(96);
        connect(button, &QPushButton::clicked, this, [this, i] { Respond(i); });
        buttons->addWidget(button);
        OK.append(button);
    }
    OK[0]->setDefault(true);
    buttons->addStretch(1);
    ShowAnswer = new QCheckBox(QStringLiteral("Show Answer"), this);
    ShowAnswer->setObjectName(QStringLiteral("ShowAnswer"));
    buttons->addWidget(ShowAnswer);

    AnswerFrame = new QGroupBox(QStringLiteral("Answer"), this);
    AnswerFrame->setObjectName(QStringLiteral("AnswerFrame"));
    Result = new QLabel(AnswerFrame);
    Result->setObjectName(QStringLiteral("Result"));
    QFont resultFont = Result->font();
    // A third larger than the text around it, at any text size.
    resultFont.setPointSizeF(resultFont.pointSizeF() * 4 / 3);
    resultFont.setBold(true);
    Result->setFont(resultFont);
    // The right answer enters the window only with the result: before, assistive
    // technology would read it out of the hidden frame.
    m_annotation = prompt.inputs.value(QStringLiteral("annotation")).toString();
    m_annotate = new QLabel(AnswerFrame);
    m_annotate->setObjectName(QStringLiteral("Annotate"));
    m_annotate->setWordWrap(true);
    m_annotate->setFixedWidth(380);
    auto* answerLayout = new QVBoxLayout(AnswerFrame);
    answerLayout->setContentsMargins(12, 8, 12, 12);
    answerLayout->addWidget(Result, 0, Qt::AlignLeft);
    answerLayout->addWidget(m_annotate);
    Done = new QPushButton(QStringLiteral("&Continue"), this);
    Done->setObjectName(QStringLiteral("Done"));
    connect(Done, &QPushButton::clicked, this, [this] {
        m_closingByStudent = true;
        close();
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);
    layout->addWidget(testName, 0, 0, 1, 2);
    layout->addWidget(m_frame, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(AnswerFrame, 2, 0);
    layout->addWidget(Done, 2, 1, Qt::AlignBottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // In a post-test the student's choice to see the answer starts ticked or not.
    if (!m_pretest) {
        const Student* student = Workshop().CurrentStudent.get();
        m_showAnswer = student && student->ShowAnswer;
        ShowAnswer->setChecked(m_showAnswer);
        connect(ShowAnswer, &QCheckBox::toggled, this, [this](bool ticked) {
            m_showAnswer = ticked;
            m_changed = true;
        });
    }
    ShowAnswer->setVisible(!m_pretest);
    AnswerFrame->hide();
    Done->hide();
    EnableResponses(false);
}

void DBQuestion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_keyboardOrdered)
        return;
    m_keyboardOrdered = true;
    // The answers are built after the responses, so the focus chain is laid afresh in
    // reading order: answering comes before Sure, and the first Enter never skips.
    QList<QWidget*> chain;
    collectFocusable(m_answerArea, chain);
    const QList<QWidget*> answers = chain;
    for (QPushButton* button : std::as_const(OK))
        chain.append(button);
    chain.append(ShowAnswer);
    chain.append(Done);
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Once answered, the result's Continue keeps the focus it took.
    if (!answers.isEmpty() && !m_responded)
        answers.first()->setFocus(Qt::TabFocusReason);
}

void DBQuestion::collectFocusable(QLayout* layout, QList<QWidget*>& widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget(); widget && (widget->focusPolicy() & Qt::TabFocus))
            widgets.append(widget);
        else if (QLayout* inner = item->layout())
            collectFocusable(inner, widgets);
    }
}

void DBQuestion::EnableResponses(bool on)
{
    OK[0]->setEnabled(on);
    OK[1]->setEnabled(on);
}

void DBQuestion::Respond(int index)
{
    if (m_responded)
        return;
    m_responded = true;
    StoreAnswer(index);
    if (index != RESPONSE_SKIP_ALL && m_showAnswer && !m_pretest) {
        ShowResult(index);
        return;
    }
    m_closingByStudent = true;
    close();
}

void DBQuestion::ShowResult(int index)
{
    const bool right = index != RESPONSE_SKIP && IsRight();
    Result->setText(index == RESPONSE_SKIP ? QStringLiteral("Skipped") : right ? QStringLiteral("Correct") : QStringLiteral("Incorrect"));
    QPalette palette = Result->palette();
    // Yellow letters cannot be read on a light dialog colour: "Skipped" sits on a dark
    // band in every theme. Green and red are shaded to stay readable on the theme's own.
    if (index == RESPONSE_SKIP) {
        palette.setColor(QPalette::Window, QColor(64, 64, 64));
        palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    } else {
        palette.setColor(QPalette::WindowText, right ? ThemeColours::Right(palette) : ThemeColours::Wrong(palette));
    }
    Result->setAutoFillBackground(index == RESPONSE_SKIP);
    Result->setContentsMargins(index == RESPONSE_SKIP ? QMargins(6, 2, 6, 2) : QMargins());
    Result->setPalette(palette);
    for (QPushButton* button : OK)
        button->setEnabled(false);
    m_annotate->setText(m_annotation);
    AnswerFrame->show();
    Done->show();
    Done->setDefault(true);
    // The focus moves to Continue; the result rides along with it for a screen reader.
    Done->setAccessibleDescription(Result->text());
    Done->setFocus();
    QAccessibleEvent shown(Result, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    GrowOnScreen();
}

void DBQuestion::GrowOnScreen()
{
    layout()->activate();
    adjustSize();
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The grown window keeps its top unless its foot would leave the screen.
    const QRect available = screen->availableGeometry();
    const int height = frameGeometry().height();
    const int top = std::max(available.top(), std::min(frameGeometry().top(), available.bottom() + 1 - height));
    move(frameGeometry().left(), top);
}

void DBQuestion::reject()
{
    // Escape is the close control.
    m_closingByStudent = true;
    close();
}

void DBQuestion::closeEvent(QCloseEvent* event)
{
    const bool byStudent = m_closingByStudent || event->spontaneous();
    if (!m_responded) {
        // Closed without an answer: the question is skipped, whatever the exchange held.
        m_responded = true;
        StoreAnswer(RESPONSE_SKIP);
    }
    if (!m_pretest && m_changed)
        QuestionKeepShowAnswer(m_showAnswer);
    event->accept();
    if (byStudent)
        StartupNextStep(ShellWindowHandle(this));
}

Reply DBQuestion::Show(DBQuestion* window)
{
    UtilsShowForm(window, false);
    return Reply{MsgBox::Ok, {{QStringLiteral("window"), ShellWindowHandle(window)}}};
}
