#pragma once

#include <QHash>
#include <QStyle>
#include <QTreeWidget>

class CourseObject;

// The tree control behind every course tree: QTreeWidget with the operations the
// tree routines need (nodes found by key, the icon set in use) and the click rules the
// windows share. Node texts are never edited. Nodes are made lazily: a node whose
// object can have children shows an opener, and opening it adds them.
class MapTree : public QTreeWidget {
    Q_OBJECT
public:
    // The click position that always counts as a hit on the check box, and the one
    // that never does.
    static constexpr int ClickToggles = -1;
    static constexpr int ClickMisses = -2;

    explicit MapTree(QWidget* parent = nullptr);

    // Forgets every node and key.
    void ClearNodes();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image);
    // The node with `key`, or nullptr.
    QTreeWidgetItem* NodeByKey(const QString& key) const { return m_keys.value(key); }
    void SetNodeImage(QTreeWidgetItem* node, int image);
    int NodeImage(QTreeWidgetItem* node) const;

    int ImageSet() const { return m_imageSet; }
    void SetImageSet(int set);
    // What opening a node by its opener adds below it.
    void SetExpandOptions(bool showWorkbooks, bool showLabfiles);
    bool ShowWorkbooks() const { return m_showWorkbooks; }
    bool ShowLabfiles() const { return m_showLabfiles; }

    // Names shown whole: the column is as wide as the widest name shown (the view at
    // least) and the view scrolls sideways, instead of cutting names short at its edge.
    void SetNamesWhole(bool whole);

    // Where the node's check box and its text lie, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem* node) const;
    QRect TextRect(QTreeWidgetItem* node) const;
    // The x of the last press in the viewport, ClickToggles after a key with Shift
    // held (or Space), ClickMisses after any other key.
    int ClickPosition() const { return m_clickX; }
    void SetClickPosition(int x) { m_clickX = x; }
    // Whether the last press or key hit `node`'s check box.
    bool ClickHitsBox(QTreeWidgetItem* node) const;

signals:
    // A node chosen by a click or by the keyboard; the click position is already set.
    void nodeClicked(QTreeWidgetItem* node);
    void nodeDoubleClicked(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;

private:
    QIcon picture(int image) const;
    QRect elementRect(QTreeWidgetItem* node, QStyle::SubElement element) const;
    void expandLazily(QTreeWidgetItem* node);

    QHash<QString, QTreeWidgetItem*> m_keys;
    int m_imageSet = 0;
    int m_pictureHeight = 0;
    bool m_showWorkbooks = false;
    bool m_showLabfiles = false;
    int m_clickX = ClickMisses;
    bool m_settingState = false;
    bool m_namesWhole = false;
    bool m_fittingColumn = false;
};
