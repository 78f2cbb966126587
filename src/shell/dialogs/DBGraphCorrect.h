#pragma once

#include "core/Screen.h"

#include <QDialog>
#include <QList>

class ConfidenceSection;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabBar;
class TreeObject;

// The progress report: a student's results for one course object at a time. The tabs
// choose the level, the list the object among its siblings; the grid holds the pretest
// and post-test counts, the graph the shares of correct answers (sure, unsure, total)
// and the bar the share of tasks done. Opened by the tutor, it releases the tutor's next
// step when the student closes it.
class DBGraphCorrect final : public QDialog {
public:
    DBGraphCorrect(TreeObject* object, bool forTutor, QWidget* parent = nullptr);

    // Shows the report the prompt names: modal from the menu, not modal for the tutor.
    static Reply Open(const Prompt& prompt);

    // False when the window could not be set up (no course object to report on).
    bool SetUp() const { return m_setUp; }
    // Recomputes the grid, the graph and the progress bar for the current level's object.
    bool SetData();

    QTabBar* ResultTabs = nullptr;
    QComboBox* ObjList = nullptr;
    // Results[0] draws both tests, Results[1] one.
    QList<QChartView*> Results;
    QCheckBox* PreResults = nullptr;
    QCheckBox* PostResults = nullptr;
    QProgressBar* Progress = nullptr;
    // Whether the task's lab passed its checks the last time they ran (task level only).
    QLabel* LabChecks = nullptr;
    // How sure the student was, and of what wrongly.
    ConfidenceSection* Confidence = nullptr;
    // The grid's figures by name: "PreQuestions" ... "PreScore", "Questions" ... "Score".
    QLabel* Figure(const QString& name) const;
    // The object the report shows now.
    TreeObject* CurrentObject() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void TabChanged(int index);
    void ListChanged(int index);
    void ResultsBoxClicked(QCheckBox* box, bool ticked);
    bool DrawGraph();
    void ShowLabChecks(TreeObject* object);
    void ClearFigures();

    // The report's path: the object of each level, 1 (course) to 4 (task); nullptr where
    // a level has no object.
    TreeObject* m_path[5] = {};
    int m_level = 1;
    int m_graph = -1;
    bool m_forTutor = false;
    bool m_filling = false;
    bool m_setUp = false;
    bool m_closingByStudent = false;
    int m_percent[6] = {};
    QList<QLabel*> m_figures;
    QList<QBarSet*> m_bothSets;
    QBarSet* m_oneSet = nullptr;
    QChart* m_oneChart = nullptr;
    QLabel* m_labChecksCaption = nullptr;
};
