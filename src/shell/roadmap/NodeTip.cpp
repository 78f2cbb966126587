/*
 * Drives the node tip from the mouse events of the tree's viewport. pointerMoved records the node
 * under the pointer and starts the FirstDelay wait. The first tick enters tip mode and switches
 * the same timer to polling every FollowInterval whether the pointer is still inside the viewport.
 * In tip mode, each move onto another node redraws the tip at once through showTipFor.
 * leaveTipMode resets all of this state and runs on leave, wheel, resize, collapse, model reset,
 * row removal and deactivation.
 */
#include "shell/roadmap/NodeTip.h"

#include "shell/map/MapTree.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

NodeTip::NodeTip(MapTree* tree, QWidget* host)
    : QLabel(host)
    , m_tree(tree)
    , m_host(host)
{
    setObjectName(QStringLiteral("HelpBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setIndent(1);
    hide();
    // Repeating, because after the first delay the same timer keeps polling the pointer.
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &NodeTip::tick);
    m_viewport = tree->viewport();
    m_viewport->installEventFilter(this);
    // Without mouse tracking the viewport would report moves only while a button is held.
    tree->viewport()->setMouseTracking(true);
    // Nodes that go away take the tip with them.
    connect(tree->model(), &QAbstractItemModel::modelReset, this, &NodeTip::leaveTipMode);
    connect(tree->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &NodeTip::leaveTipMode);
    connect(tree, &QTreeWidget::itemCollapsed, this, &NodeTip::leaveTipMode);
}

void NodeTip::SetActive(bool active)
{
    m_active = active;
    if (!active)
        leaveTipMode();
}

bool NodeTip::eventFilter(QObject* watched, QEvent* event)
{
    // Only the viewport's events are looked at, and only while the tip is active; every event is
    // still handed on to the base filter.
    if (m_active && watched == m_viewport) {
        if (event->type() == QEvent::MouseMove)
            pointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            leaveTipMode();
        else if (event->type() == QEvent::Wheel || event->type() == QEvent::Resize)
            leaveTipMode();
    }
    return QLabel::eventFilter(watched, event);
}

void NodeTip::pointerMoved(const QPoint& position)
{
    if (!m_tree->viewport()->rect().contains(position)) {
        leaveTipMode();
        return;
    }
    QTreeWidgetItem* node = m_tree->itemAt(position);
    // Moves within the same node change nothing.
    if (node == m_underPointer)
        return;
    m_underPointer = node;
    if (m_tipMode) {
        if (node)
            showTipFor(node);
        else
            hide();
        return;
    }
    // Outside tip mode each new node restarts the wait, and moving onto empty space stops it.
    m_timer.stop();
    if (node) {
        m_timer.setInterval(FirstDelay);
        m_timer.start();
    }
}

void NodeTip::tick()
{
    // The first tick ends the wait and shows the tip for the node under the pointer, if there is
    // one.
    if (!m_tipMode) {
        m_tipMode = true;
        m_timer.setInterval(FollowInterval);
        if (m_underPointer)
            showTipFor(m_underPointer);
        return;
    }
    // Later ticks only check whether the cursor is still inside the viewport.
    const QPoint pointer = m_tree->viewport()->mapFromGlobal(QCursor::pos());
    if (!m_tree->viewport()->rect().contains(pointer))
        leaveTipMode();
}

void NodeTip::leaveTipMode()
{
    m_timer.stop();
    m_tipMode = false;
    m_underPointer = nullptr;
    m_node = nullptr;
    hide();
}

void NodeTip::showTipFor(QTreeWidgetItem* node)
{
    const QRect textRect = m_tree->TextRect(node);
    const QString text = node->text(0);
    // The width needed is the text's advance plus 4, the frame on both sides and the indent. When
    // the text's left edge plus that width fits in the viewport, the node already shows whole and
    // no tip is drawn.
    const int width = fontMetrics().horizontalAdvance(text) + 4 + 2 * frameWidth() + indent();
    if (textRect.left() + width <= m_tree->viewport()->width()) {
        // The whole text shows already.
        m_node = nullptr;
        hide();
        return;
    }
    QPalette colours = palette();
    const bool selected = node->isSelected();
    // Colours are taken from the tree, selected or not, so the tip matches the node it covers.
    colours.setColor(QPalette::Window, m_tree->palette().color(selected ? QPalette::Highlight : QPalette::Base));
    colours.setColor(QPalette::WindowText, m_tree->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    setPalette(colours);
    setFont(m_tree->font());
    setText(text);
    const QPoint topLeft = m_tree->viewport()->mapTo(m_host, textRect.topLeft());
    // Clipped at the host's right edge, one text row high.
    setGeometry(topLeft.x(), topLeft.y(), std::min(width, m_host->width() - topLeft.x()), textRect.height());
    // Set only once the tip is placed, so Node() names the node actually shown.
    m_node = node;
    raise();
    show();
}
