#include "shell/map/MapTree.h"

#include "shell/map/MapImages.h"
#include "shell/map/MapUtils.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace {
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kBoxWidth = 13;
} // namespace

MapTree::MapTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(MapImages::IconSize(m_imageSet));
    connect(this, &QTreeWidget::itemExpanded, this, &MapTree::expandLazily);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { emit nodeClicked(node); });
}

void MapTree::ClearNodes()
{
    m_keys.clear();
    clear();
}

QTreeWidgetItem* MapTree::AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    // Node texts are the course's; nobody renames them here.
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    node->setText(0, text);
    SetNodeImage(node, image);
    m_keys.insert(key, node);
    return node;
}

void MapTree::SetNodeImage(QTreeWidgetItem* node, int image)
{
    node->setData(0, kImageRole, image);
    const QList<QPixmap>& images = MapImages::Set(m_imageSet);
    node->setIcon(0, image > 0 && image < images.size() ? QIcon(images.at(image)) : QIcon());
}

int MapTree::NodeImage(QTreeWidgetItem* node) const
{
    return node ? node->data(0, kImageRole).toInt() : 0;
}

void MapTree::SetImageSet(int set)
{
    m_imageSet = set == MapImages::EditSet ? MapImages::EditSet : MapImages::ViewSet;
    setIconSize(MapImages::IconSize(m_imageSet));
}

void MapTree::SetExpandOptions(bool showWorkbooks, bool showLabfiles)
{
    m_showWorkbooks = showWorkbooks;
    m_showLabfiles = showLabfiles;
}

QRect MapTree::elementRect(QTreeWidgetItem* node, QStyle::SubElement element) const
{
    if (!node)
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(node);
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = node->icon(0);
    option.decorationSize = iconSize();
    option.text = node->text(0);
    return style()->subElementRect(element, &option, this);
}

QRect MapTree::CheckBoxRect(QTreeWidgetItem* node) const
{
    const QRect decoration = elementRect(node, QStyle::SE_ItemViewItemDecoration);
    return QRect(decoration.left(), decoration.top(), kBoxWidth, decoration.height());
}

QRect MapTree::TextRect(QTreeWidgetItem* node) const
{
    return elementRect(node, QStyle::SE_ItemViewItemText);
}

bool MapTree::ClickHitsBox(QTreeWidgetItem* node) const
{
    if (m_clickX == ClickToggles)
        return true;
    if (m_clickX == ClickMisses || !node)
        return false;
    const QRect box = CheckBoxRect(node);
    return m_clickX >= box.left() && m_clickX <= box.right();
}

void MapTree::mousePressEvent(QMouseEvent* event)
{
    m_clickX = int(event->position().x());
    QTreeWidget::mousePressEvent(event);
}

void MapTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (QTreeWidgetItem* node = itemAt(event->position().toPoint()))
        emit nodeDoubleClicked(node);
}

void MapTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Space ticks or clears the current node, the keyboard's way to the check box.
        m_clickX = ClickToggles;
        if (QTreeWidgetItem* node = currentItem())
            emit nodeClicked(node);
        return;
    }
    // Moving the selection with Shift held toggles the node reached; without Shift it
    // only selects, so browsing by keyboard never changes coverage.
    m_clickX = (event->modifiers() & Qt::ShiftModifier) ? ClickToggles : ClickMisses;
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    if (after && after != before)
        emit nodeClicked(after);
}

void MapTree::expandLazily(QTreeWidgetItem* node)
{
    if (node->childCount() > 0)
        return;
    if (CourseObject* object = MapNodeObject(node))
        MapExpandNode(this, node, object, m_imageSet, m_showWorkbooks, m_showLabfiles);
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}
