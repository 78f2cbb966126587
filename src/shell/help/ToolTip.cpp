/*
 * Shows widget tool tips from a registry of widgets and texts that must be set up with Init before
 * AddTool or the mouse calls take effect. AddTool records a text and installs the object as the
 * widget's event filter, and eventFilter then answers tool-tip events from the registry. The mouse
 * calls pass through ToolTipRelayMessage, which turns a button, shift state and twip coordinates
 * into a message number, key flags and a packed pixel position.
 */
#include "shell/help/ToolTip.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

constexpr int kMouseMove = 512;
constexpr int kKeyShift = 4;
constexpr int kKeyControl = 8;

} // namespace

std::optional<ToolTipRelay> ToolTipRelayMessage(ToolTipEvent event, int button, int shift, int x, int y)
{
    ToolTipRelay relay;
    if (event == ToolTipEvent::Move) {
        relay.message = kMouseMove;
    } else {
        struct ButtonMessages {
            int button, down, up, flag;
        };
        // A button number outside this table makes the function log a debug message and return
        // nothing.
        static constexpr ButtonMessages table[] = {{1, 513, 514, 1}, {2, 516, 517, 2}, {4, 519, 520, 16}};
        const ButtonMessages* row = nullptr;
        for (const ButtonMessages& candidate : table) {
            if (candidate.button == button)
                row = &candidate;
        }
        if (!row) {
            UtilsDebugMessage(QStringLiteral("Unknown button: %1").arg(button));
            return std::nullopt;
        }
        // Down and Up pick the row's two message numbers, and the row's flag starts the key state;
        // shift bits 1 and 2 then add kKeyShift and kKeyControl.
        relay.message = event == ToolTipEvent::Down ? row->down : row->up;
        relay.keyState = row->flag;
    }
    if (shift & 1)
        relay.keyState |= kKeyShift;
    if (shift & 2)
        relay.keyState |= kKeyControl;
    const qint32 px = x / Globals().twipsPerPixelX;
    const qint32 py = y / Globals().twipsPerPixelY;
    // x goes in the low 16 bits and y in the high ones: with 15 twips per pixel, x = 150 and y =
    // 300 give 10 + 20 × 65536 = 1310730.
    relay.position = qint32(quint32(px) + quint32(py) * 65536u);
    return relay;
}

ToolTip::ToolTip() = default;

ToolTip::~ToolTip()
{
    for (const Tool& tool : std::as_const(m_tools)) {
        if (tool.widget)
            tool.widget->removeEventFilter(this);
    }
}

void ToolTip::SetEnabled(bool on)
{
    if (m_created && !on)
        QToolTip::hideText();
    m_enabled = on;
}

bool ToolTip::Init(QWidget* hParent, std::optional<bool> vAlwaysTip, std::optional<QString> vName)
{
    if (m_created) {
        UtilsDebugMessage(QStringLiteral("Already created tooltips control"));
        // A second Init changes nothing and still reports success.
        return true;
    }
    setObjectName(vName.value_or(QStringLiteral("CorvantisToolTips")));
    // Tips normally show only in the active window; "always" lifts that for the owner.
    if (hParent && vAlwaysTip.value_or(false))
        hParent->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    m_created = true;
    SetEnabled(true);
    return true;
}

bool ToolTip::AddTool(QWidget* cTool, std::optional<QString> vToolTip)
{
    if (!m_created)
        return false;
    if (!cTool) {
        UtilsDebugMessage(QStringLiteral("Failed to add tool"));
        return false;
    }
    QString text;
    // The text comes from the argument if given, else from the widget's Tag property, else from
    // its object name.
    if (vToolTip)
        text = *vToolTip;
    else if (const QString tag = cTool->property("Tag").toString(); !tag.isEmpty())
        text = tag;
    else
        text = cTool->objectName();
    m_tools.append({cTool, text});
    cTool->installEventFilter(this);
    return true;
}

QString ToolTip::ToolText(const QWidget* cTool) const
{
    // The first entry for a widget wins, so adding the same widget again does not change its text.
    for (const Tool& tool : m_tools) {
        if (tool.widget == cTool)
            return tool.text;
    }
    return QString();
}

void ToolTip::MouseMove(QWidget* cTool, int button, int shift, int x, int y)
{
    relay(ToolTipEvent::Move, cTool, button, shift, x, y);
}

void ToolTip::MouseDown(QWidget* cTool, int button, int shift, int x, int y)
{
    relay(ToolTipEvent::Down, cTool, button, shift, x, y);
}

void ToolTip::MouseUp(QWidget* cTool, int button, int shift, int x, int y)
{
    relay(ToolTipEvent::Up, cTool, button, shift, x, y);
}

void ToolTip::relay(ToolTipEvent event, QWidget* cTool, int button, int shift, int x, int y)
{
    if (!m_created)
        return;
    const std::optional<ToolTipRelay> message = ToolTipRelayMessage(event, button, shift, x, y);
    // Hovering is seen by the tips themselves; a press or release on a tool puts its
    // tip away, as clicking a button does everywhere else on the desktop.
    if (message && event != ToolTipEvent::Move && cTool && ToolText(cTool) == QToolTip::text())
        QToolTip::hideText();
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const QString text = ToolText(widget);
    // Every tool-tip event on a registered widget is consumed, so the widget's own tooltip never
    // shows; with tips off or no text, any tip showing is hidden instead.
    if (!Enabled() || text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    return true;
}
