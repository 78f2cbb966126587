#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Syllabus;

// The student's stored syllabi: choose the current one, view, edit, make, delete,
// import and export them. Contents are viewed and edited in the roadmap.
class DBSyllabus final : public QDialog {
    Q_OBJECT
public:
    explicit DBSyllabus(QWidget* parent = nullptr);

    // Fills the list; false when the journal's syllabi cannot be read.
    bool SetUp();

    // Asks for a file to read (`save` false) or write; true with `file` set to the
    // choice. The program asks with a file dialog; tests answer themselves.
    using FileChooser = std::function<bool(bool save, const QString& title, const QString& filter, QString& file,
                                           const QString& directory)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Shows a syllabus in the roadmap (mode 2 edits, mode 3 views); true on OK.
    using RoadmapOpener = std::function<bool(int mode, Syllabus* syllabus)>;
    void SetRoadmapOpener(RoadmapOpener opener) { m_openRoadmap = std::move(opener); }

    QListWidget* List() const { return m_list; }
    QLabel* CurrentName() const { return m_current; }
    QPushButton* Button(const QString& name) const;

    // The exchange file's filter, "|"-separated pairs of description and pattern.
    static QString SyllabusFilter();

private:
    qint32 selectedId() const;
    void selectionChanged();
    void addEntry(const QString& name, qint32 id);
    bool makeCurrent(qint32 id, const QString& entryText);
    void makeCurrentPressed();
    void viewPressed();
    void editPressed();
    void newPressed();
    void deletePressed();
    void importPressed();
    void exportPressed();

    QListWidget* m_list = nullptr;
    QLabel* m_current = nullptr;
    FileChooser m_chooseFile;
    RoadmapOpener m_openRoadmap;
};
