/*
 * Walks a shown window and returns its accessibility faults as lines of text. It reports focusable
 * controls with no accessible name, and acting controls that neither Tab nor a shortcut reaches.
 * It reports labels whose accessible name leaves out their visible text, and a first focus that
 * differs from the expected one. It also reports a Tab chain that leaves reading order.
 * ExpectedFirstFocus supplies the expected first control from a table keyed by scene name,
 * ignoring a dark or large-text suffix.
 */
#include "AccessWalk.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWidget>

namespace {

// Controls that a student acts on, as assistive technology tells them apart.
bool actsOn(QAccessible::Role role)
{
    // Roles such as labels, static text and groupings fall to the default, so they need no Tab
    // stop.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QString describe(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    return name + QLatin1Char(' ') + QLatin1String(widget->metaObject()->className());
}

// Widgets of this window itself, shown, that the student can reach.
QList<QWidget*> shownControls(QWidget* window)
{
    QList<QWidget*> controls;
    // findChildren recurses through all descendants. The window() test drops widgets of nested
    // top-level windows, and widgets with a focus proxy are skipped because their focus goes
    // elsewhere.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && widget->isVisibleTo(window) && widget->isEnabled() && !widget->focusProxy())
            controls.append(widget);
    }
    return controls;
}

// A tool whose action has a shortcut is reached by that key, as toolbars are everywhere.
bool hasOwnKey(const QWidget* widget)
{
    const auto* tool = qobject_cast<const QToolButton*>(widget);
    return tool && tool->defaultAction() && !tool->defaultAction()->shortcut().isEmpty();
}

// How a control is known in the table: its object name, else what it is called.
QString identity(const QWidget* widget)
{
    if (!widget)
        return {};
    // The object name comes first; without one, the accessible name is used, and a null widget
    // gives an empty string.
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return access ? access->text(QAccessible::Name) : QString();
}

bool tabbable(const QWidget* widget)
{
    // The test uses a mask, so StrongFocus and WheelFocus, which include TabFocus, count too.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QString plainText(const QLabel* label)
{
    // Rich text is reduced to plain text so it can be compared with the accessible name.
    QString text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    // With a buddy, an "&" marks a mnemonic. Each "&" not followed by another is removed, so
    // "&Name" becomes "Name" and "Save && Quit" becomes "Save & Quit".
    if (label->buddy())
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // A name shortened to fit ends in an ellipsis; its accessible name holds it whole.
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    // simplified collapses runs of whitespace and line breaks from wrapped labels into single
    // spaces.
    return text.simplified();
}

} // namespace

QStringList AccessFaults(QWidget* window, const QString& firstFocus)
{
    QStringList faults;
    const QList<QWidget*> controls = shownControls(window);

    for (QWidget* widget : controls) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        if (!access)
            continue;
        const QString name = access->text(QAccessible::Name).trimmed();
        // Only controls that take Tab focus need a name, since the others are never announced by
        // moving focus.
        if (tabbable(widget) && name.isEmpty())
            faults.append(describe(widget) + QStringLiteral(" takes the focus but has no accessible name"));
        if (actsOn(access->role()) && !tabbable(widget) && !hasOwnKey(widget))
            faults.append(describe(widget) + QStringLiteral(" cannot be reached with Tab"));
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->accessibleName().isEmpty()) {
            const QString text = plainText(label);
            // Containment ignores case, so the text "Name:" read as "Student name:" passes, while
            // "Name" read as "Login" is a fault.
            if (!text.isEmpty() && !label->accessibleName().contains(text, Qt::CaseInsensitive))
                faults.append(describe(widget) + QStringLiteral(" is read as \"") + label->accessibleName()
                              + QStringLiteral("\" instead of its text \"") + text + QLatin1Char('"'));
        }
    }

    // The window is made active, with up to three seconds of waiting, so that focusWidget reports
    // this window's focus.
    QApplication::setActiveWindow(window);
    QTest::qWaitForWindowActive(window, 3000);
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window counts as none, and identity then gives an empty string, which
    // matches an empty expected first focus.
    if (focus && focus->window() != window)
        focus = nullptr;
    if (identity(focus) != firstFocus)
        faults.append(QStringLiteral("starts on \"") + identity(focus) + QStringLiteral("\" instead of \"") + firstFocus + QLatin1Char('"'));

    // The Tab chain in reading order: a step may go right, down, or up to the top of the
    // next column, never back up on the left, but for the one step where Tab comes round
    // from the last control to the first.
    QList<QWidget*> chain;
    // The walk goes once around the focus chain, from the window back to itself, keeping only the
    // checked tabbable controls.
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain()) {
        if (controls.contains(widget) && tabbable(widget))
            chain.append(widget);
    }
    // Each control is placed in window coordinates, so controls under different parents can be
    // compared.
    const auto place = [window](const QWidget* widget) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); };
    QStringList backSteps;
    // The modulo adds the wrap from the last control to the first; a chain of one control has no
    // steps.
    for (qsizetype i = 0; chain.size() > 1 && i < chain.size(); ++i) {
        const QWidget* fromWidget = chain[i];
        const QWidget* toWidget = chain[(i + 1) % chain.size()];
        const QRect from = place(fromWidget);
        const QRect to = place(toWidget);
        // A back step lands wholly above the source and no further right. A source with top 300
        // and left 200, stepping to a target with bottom 40 and left 10, is one.
        if (to.bottom() < from.top() && to.left() <= from.left())
            backSteps.append(QStringLiteral("Tab goes back up from ") + describe(fromWidget) + QStringLiteral(" to ") + describe(toWidget));
    }
    // One back step is allowed for the wrap round to the first control, so only two or more are
    // reported, and then all of them are.
    if (backSteps.size() > 1)
        faults += backSteps;
    return faults;
}

bool ExpectedFirstFocus(const QString& scene, QString& objectName)
{
    // The control each window's student acts on first.
    static const QHash<QString, QString> table = {
        {QStringLiteral("appbar-compact"), QStringLiteral("ToolButton0")},
        {QStringLiteral("appbar-tutor-tree"), QStringLiteral("ToolButton0")},
        {QStringLiteral("appbar-tutor-lab"), QStringLiteral("ToolButton0")},
        {QStringLiteral("appbar-menu"), QStringLiteral("ToolButton0")},
        {QStringLiteral("appbar-tutor-checking"), QStringLiteral("ToolButton0")},
        {QStringLiteral("class-matrix"), QStringLiteral("Views")},
        {QStringLiteral("class-matrix-skills"), QStringLiteral("Views")},
        {QStringLiteral("class-gains"), QStringLiteral("Views")},
        {QStringLiteral("class-item-analysis"), QStringLiteral("Views")},
        {QStringLiteral("class-timeline"), QStringLiteral("Views")},
        {QStringLiteral("class-confidence"), QStringLiteral("Views")},
        {QStringLiteral("class-not-read"), QStringLiteral("Views")},
        {QStringLiteral("class-gradebook"), QStringLiteral("Views")},
        {QStringLiteral("class-matrix-pdf"), QString()},
        {QStringLiteral("splash"), QString()},
        {QStringLiteral("about"), QStringLiteral("OK")},
        {QStringLiteral("dialog-assistant-request"), QStringLiteral("Response0")},
        {QStringLiteral("dialog-assistant-yes-no"), QStringLiteral("Response0")},
        {QStringLiteral("dialog-assistant-message"), QString()},
        // The request's own default button, here its third.
        {QStringLiteral("dialog-request-yes-no-cancel"), QStringLiteral("Button2")},
        {QStringLiteral("dialog-request-recycle"), QStringLiteral("Button0")},
        {QStringLiteral("dialog-request-ok"), QStringLiteral("Button0")},
        {QStringLiteral("dialog-progress"), QString()},
        {QStringLiteral("dialog-locate"), QStringLiteral("Location")},
        {QStringLiteral("dialog-ask-password"), QStringLiteral("AskValue")},
        {QStringLiteral("dialog-ask-syllabus-name"), QStringLiteral("AskValue")},
        {QStringLiteral("dialog-reset-options"), QStringLiteral("ResetDone")},
        {QStringLiteral("dialog-file-open"), QStringLiteral("fileNameEdit")},
        {QStringLiteral("question-true-false-pretest"), QStringLiteral("Answer0")},
        {QStringLiteral("question-true-false-before"), QStringLiteral("Answer0")},
        {QStringLiteral("question-true-false-after"), QStringLiteral("Done")},
        {QStringLiteral("question-multi-choice-before"), QStringLiteral("Answer1")},
        {QStringLiteral("question-multi-choice-after"), QStringLiteral("Done")},
        {QStringLiteral("question-short-answer-before"), QStringLiteral("Answer")},
        {QStringLiteral("question-short-answer-after"), QStringLiteral("Done")},
        {QStringLiteral("report-course"), QStringLiteral("ResultTabs")},
        {QStringLiteral("report-goal"), QStringLiteral("ResultTabs")},
        {QStringLiteral("report-skill"), QStringLiteral("ResultTabs")},
        {QStringLiteral("report-task"), QStringLiteral("ResultTabs")},
        {QStringLiteral("report-post-test-only"), QStringLiteral("ResultTabs")},
        {QStringLiteral("help-winhelp-panel"), QStringLiteral("Help")},
        {QStringLiteral("help-document-window"), QStringLiteral("Help document")},
        {QStringLiteral("help-legend-browse"), QStringLiteral("Close")},
        {QStringLiteral("help-legend-edit-syllabus"), QStringLiteral("Close")},
        {QStringLiteral("help-legend-reset"), QStringLiteral("Close")},
        {QStringLiteral("help-tutorial-first-page"), QStringLiteral("Next")},
        {QStringLiteral("help-tutorial-lab-page"), QStringLiteral("Next")},
        {QStringLiteral("dialog-lab-checks-required"), QStringLiteral("BackToLab")},
        {QStringLiteral("dialog-lab-checks-advisory"), QStringLiteral("BackToLab")},
        // A learning file starts on its text, named by its title.
        {QStringLiteral("learning-file-mousepad"), QStringLiteral("Add a line to a note")},
        {QStringLiteral("learning-file-calc"), QStringLiteral("Add up a column")},
        {QStringLiteral("learning-file-about-help"), QStringLiteral("About Office Basics")},
        // A question's safe answer is its default.
        {QStringLiteral("messagebox-yes-no"), QStringLiteral("No")},
        {QStringLiteral("roadmap-browse"), QStringLiteral("Map")},
        {QStringLiteral("roadmap-edit-syllabus"), QStringLiteral("EditName")},
        {QStringLiteral("roadmap-view-syllabus"), QStringLiteral("Map")},
        {QStringLiteral("roadmap-reset"), QStringLiteral("Map")},
        {QStringLiteral("syllabus-dialog"), QStringLiteral("Syllabi")},
        {QStringLiteral("syllabus-prerequisites"), QStringLiteral("Map")},
        {QStringLiteral("preferences"), QStringLiteral("PreTest")},
        {QStringLiteral("path-info"), QStringLiteral("Directory0")},
        {QStringLiteral("student-login"), QStringLiteral("Password")},
        {QStringLiteral("student-login-startup"), QStringLiteral("Password")},
        {QStringLiteral("student-roster"), QStringLiteral("Students")},
        {QStringLiteral("student-new-welcome"), QStringLiteral("FullName")},
        {QStringLiteral("student-new-fields"), QStringLiteral("FullName")},
        {QStringLiteral("student-info"), QStringLiteral("FullName")},
        {QStringLiteral("student-set-password"), QStringLiteral("Password")},
        {QStringLiteral("course-open"), QStringLiteral("Courses")},
    };
    // A window in a dark theme or with large text starts where it always does.
    QString base = scene;
    // Only a single trailing suffix is removed: "about-dark" becomes "about", but
    // "about-font150-dark" becomes "about-font150", which the table lacks.
    base.remove(QRegularExpression(QStringLiteral("-(dark|font150)$")));
    const auto found = table.constFind(base);
    // An unknown scene returns false and leaves objectName as it was.
    if (found == table.constEnd())
        return false;
    // An empty value means no control of the window is expected to hold the focus.
    objectName = *found;
    return true;
}
