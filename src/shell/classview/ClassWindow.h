#pragma once

#include "classview/ClassModel.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QProgressBar;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTabBar;
class QTableView;

// The teacher's window on one course's class: the class matrix (a heat map), the
// gradebook in numbers, the gains, the item
// analysis, one student's timeline, the confidence per student, and the journals that
// could not be read. Each view sorts by any column and exports as CSV, spreadsheet and
// PDF; the records export as xAPI statements. The views are the class model's tables:
// this window only shows them.
class ClassWindow final : public QMainWindow {
public:
    enum View { MatrixView, GradebookView, GainsView, ItemsView, TimelineView, ConfidenceView, UnreadView };

    explicit ClassWindow(QWidget* parent = nullptr);

    // Reads the class of the course registered as `courseId`, showing how far it got.
    // False (and the reason in the status line) when the course cannot be read.
    bool OpenCourse(const QString& courseId);
    // The same for a course database and its members given directly.
    bool OpenClass(const QString& courseDatabase, const QList<ClassModel::Member>& members);

    void ShowView(View view);
    // The table the current view shows, with its filters applied (what an export writes).
    ClassTable CurrentTable(bool forRecords = false) const;
    // Writes the current view: "csv", "fods", "pdf"; or the class's records: "xapi".
    bool ExportTo(const QString& kind, const QString& path, QString& reason);

    QTabBar* Views = nullptr;
    QComboBox* Level = nullptr;
    QComboBox* Goal = nullptr;
    QComboBox* Syllabus = nullptr;
    QComboBox* Test = nullptr;
    QComboBox* Student = nullptr;
    // The view's title, with the key to the matrix's cells.
    QLabel* Caption = nullptr;
    QTableView* Table = nullptr;
    // How the view counts, and the heat map's legend where there is one.
    QLabel* Note = nullptr;
    QProgressBar* Reading = nullptr;
    QLabel* Status = nullptr;

private:
    static QString HeatLegend();
    void Refresh();
    void FillChoices();
    void ChooseExport(const QString& kind);
    ClassModel::Filter CurrentFilter() const;

    ClassModel m_model;
    QString m_courseId;
    bool m_reading = false;
    QStandardItemModel* m_items = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
};
