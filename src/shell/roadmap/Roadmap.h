#pragma once

#include "shell/help/WinHelp.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <memory>

class CourseObject;
class LegendClient;
class MapTree;
class NodeTip;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QToolButton;
class QTreeWidgetItem;
class Syllabus;

// The course as a tree with state icons, in one of four modes: browsing the course,
// editing a syllabus by checking course items, viewing a syllabus, and choosing what to
// reset in the journal. Beside the tree an info pane shows the course's About.hlp at
// the selected object's topic.
class Roadmap final : public QDialog {
    Q_OBJECT
public:
    enum Mode { Browse = 1, EditSyllabus = 2, ViewSyllabus = 3, Reset = 4 };

    // `syllabus` is needed in the syllabus modes and stays the caller's.
    Roadmap(int mode, Syllabus* syllabus, QWidget* parent = nullptr);
    ~Roadmap() override;

    // Fills the window for its mode; false when no course is loaded or the mode is
    // unknown (the caller sees the window as cancelled).
    bool SetUp();

    int Mode() const { return m_mode; }
    MapTree* Tree() const { return m_tree; }
    // The help viewer in the info pane while it runs.
    QTextBrowser* InfoPane() const;
    bool InfoShown() const { return m_infoShown; }
    void ShowInfo(bool show);
    // The split between tree and info pane, as a percentage of the width.
    int Split() const { return m_split; }
    QPushButton* Button(int index) const;
    // The reset switches (done marks, answers, lab files) that OK in reset mode uses.
    void ResetOptions(bool& done, bool& answers, bool& files) const;
    NodeTip* Tip() const { return m_tip; }
    // The node-click logic, also run for keys and the tip.
    void NodeClicked(QTreeWidgetItem* node);

    static constexpr int MinimumWidthTwips = 4440;
    static constexpr int MinimumHeightTwips = 3000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildWindow();
    void applyMode();
    void buttonPressed(int index);
    void okEditSyllabus();
    void okReset();
    // The prerequisite check; `ask` from OK, without the question from "&Preskills...".
    void checkPrerequisites(bool ask);
    void nodeDoubleClicked(QTreeWidgetItem* node);
    bool startHelp();
    void showHelpTopic(CourseObject* object);
    void splitterMoved();
    void legendToggled(bool pressed);
    void legendTick();
    void applySplit();
    void cleanUp();

    int m_mode;
    Syllabus* m_syllabus;
    CourseObject* m_current = nullptr;
    QTreeWidgetItem* m_currentNode = nullptr;
    int m_imageSet = 0;
    bool m_showWorkbooks = false;
    bool m_showLabfiles = false;
    bool m_infoShown = false;
    bool m_helpDeferred = false;
    bool m_resetDone = true;
    bool m_resetAnswers = true;
    bool m_resetFiles = true;
    bool m_cleanedUp = false;
    int m_split = 50;
    int m_buttonCount = 0;

    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_editName = nullptr;
    QLabel* m_viewName = nullptr;
    QToolButton* m_legendButton = nullptr;
    QToolButton* m_infoButton = nullptr;
    QSplitter* m_splitter = nullptr;
    MapTree* m_tree = nullptr;
    QWidget* m_info = nullptr;
    WinHelp m_help;
    std::unique_ptr<LegendClient> m_legend;
    QTimer m_legendTimer;
    bool m_suppress = false;
    QList<QPushButton*> m_buttons;
    NodeTip* m_tip = nullptr;
};
