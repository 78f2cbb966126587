#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

class MapTree;
class QTreeWidgetItem;

// The tip that shows a tree node's whole text where the tree, narrowed by the info
// pane, cuts it off. It lies exactly over the node's text, so a click on it reaches the
// node underneath. It appears 275 ms after the pointer rests on a node, then follows
// the pointer from node to node at once until the pointer leaves the tree.
class NodeTip final : public QLabel {
    Q_OBJECT
public:
    NodeTip(MapTree* tree, QWidget* host);

    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // The node whose text the tip shows while it is visible.
    QTreeWidgetItem* Node() const { return isVisible() ? m_node : nullptr; }
    static constexpr int FirstDelay = 275;
    static constexpr int FollowInterval = 110;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerMoved(const QPoint& position);
    void tick();
    void leaveTipMode();
    void showTipFor(QTreeWidgetItem* node);

    MapTree* m_tree;
    // Compared only: the tree may be half gone when its last events come.
    QObject* m_viewport = nullptr;
    QWidget* m_host;
    QTimer m_timer;
    bool m_active = false;
    bool m_tipMode = false;
    QTreeWidgetItem* m_underPointer = nullptr;
    QTreeWidgetItem* m_node = nullptr;
};
