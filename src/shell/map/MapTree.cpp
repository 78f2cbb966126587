#include "shell/map/MapTree.h"

#include "shell/map/MapImages.h"
#include "shell/map/MapUtils.h"

#include "course/CourseObject.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int kImageRole = Qt::UserRole + 2;

// A node's coverage is a real check state, so that assistive technology reports it, but
// the node's picture draws the box and the tree's own click rules change it.
class NodeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override { return false; }
};

Qt::CheckState checkStateOf(int coverage)
{
    return coverage == TODO_ALL ? Qt::Checked : coverage == TODO_SOME ? Qt::PartiallyChecked : Qt::Unchecked;
}
} // namespace

MapTree::MapTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    m_pictureHeight = MapImages::HeightFor(font());
    setIconSize(MapImages::IconSize(m_imageSet, m_pictureHeight));
    connect(this, &QTreeWidget::itemExpanded, this, &MapTree::expandLazily);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { emit nodeClicked(node); });
    setItemDelegate(new NodeDelegate(this));
    // A check state changed from outside (a screen reader's toggle) is a tick as Space gives.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        const int coverage = MapIconCoverage(qint16(NodeImage(node)), m_imageSet);
        if (m_settingState || coverage < 0 || node->checkState(0) == checkStateOf(coverage))
            return;
        m_clickX = ClickToggles;
        emit nodeClicked(node);
        m_clickX = ClickMisses;
    });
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
    m_settingState = true;
    node->setData(0, kImageRole, image);
    node->setIcon(0, picture(image));
    // The picture's meaning for those who cannot see it.
    node->setData(0, Qt::AccessibleDescriptionRole, MapIconStateText(qint16(image), m_imageSet));
    const int coverage = MapIconCoverage(qint16(image), m_imageSet);
    if (coverage >= 0) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, checkStateOf(coverage));
    }
    m_settingState = false;
}

int MapTree::NodeImage(QTreeWidgetItem* node) const
{
    return node ? node->data(0, kImageRole).toInt() : 0;
}

void MapTree::SetImageSet(int set)
{
    m_imageSet = set == MapImages::EditSet ? MapImages::EditSet : MapImages::ViewSet;
    setIconSize(MapImages::IconSize(m_imageSet, m_pictureHeight));
}

QIcon MapTree::picture(int image) const
{
    if (image <= 0 || image > MapImages::Count(m_imageSet))
        return {};
    return MapImages::Icon(m_imageSet, image, m_pictureHeight, devicePixelRatioF());
}

void MapTree::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Larger text, larger pictures: the state marks stay as legible as the names.
    const int height = MapImages::HeightFor(font());
    if (height == m_pictureHeight)
        return;
    m_pictureHeight = height;
    setIconSize(MapImages::IconSize(m_imageSet, m_pictureHeight));
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setIcon(0, picture(NodeImage(*it)));
}

void MapTree::SetNamesWhole(bool whole)
{
    m_namesWhole = whole;
    header()->setStretchLastSection(!whole);
    setTextElideMode(whole ? Qt::ElideNone : Qt::ElideRight);
    updateGeometries();
}

// Every change of what the tree shows (nodes added, opened or closed, a new font, a new
// size) ends here, so the column follows the names without a hook of its own for each.
void MapTree::updateGeometries()
{
    if (m_namesWhole && !m_fittingColumn) {
        m_fittingColumn = true;
        const int wanted = std::max(viewport()->width(), sizeHintForColumn(0));
        if (columnWidth(0) != wanted)
            setColumnWidth(0, wanted);
        m_fittingColumn = false;
    }
    QTreeWidget::updateGeometries();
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
    // The box is the square at the picture's left.
    return QRect(decoration.left(), decoration.top(), m_pictureHeight, decoration.height());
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter opens the node as a double click does; it never reaches the window's
        // default button, which in some windows carries out what the ticks choose.
        m_clickX = ClickMisses;
        if (QTreeWidgetItem* node = currentItem()) {
            if (node->childCount() > 0)
                node->setExpanded(!node->isExpanded());
            emit nodeDoubleClicked(node);
        }
        event->accept();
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
