#pragma once

#include <QDialog>
#include <QList>

class CourseObject;
class MapTree;
class QTreeWidgetItem;
class TreeObject;

// Offers the prerequisite skills a syllabus being edited lacks. The skills come up
// marked (a partly done skill with only its undone tasks), the student unmarks what is
// not wanted, and OK hands back every object marked then. The marks of the syllabus
// being edited are put back whichever way the dialog closes.
class DBAddPreskills final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over `list`; true on OK with `list` replaced by the
    // objects marked when it closed.
    static bool Run(QList<TreeObject*>& list, QWidget* parent = nullptr);

    DBAddPreskills(const QList<TreeObject*>& preskills, QWidget* parent = nullptr);
    ~DBAddPreskills() override;
    // Saves the marks and marks the skills; false when the marks cannot be read.
    bool SetUp();
    MapTree* Tree() const { return m_tree; }
    const QList<TreeObject*>& Kept() const { return m_kept; }

protected:
    void done(int result) override;

private:
    void nodeClicked(QTreeWidgetItem* node);
    void nodeDoubleClicked(QTreeWidgetItem* node);
    void ok();
    void restoreMarks();

    QList<TreeObject*> m_preskills;
    QList<TreeObject*> m_savedMarks;
    QList<TreeObject*> m_kept;
    bool m_restore = false;
    MapTree* m_tree = nullptr;
    CourseObject* m_current = nullptr;
};
