#pragma once

#include "students/StudentSyllabi.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The student's stored syllabi: choose the current one, view, edit, make, delete,
// import and export them. Contents are viewed and edited in the roadmap.
class DBSyllabus final : public QDialog {
    Q_OBJECT
public:
    explicit DBSyllabus(QWidget* parent = nullptr);

    // Fills the list; false when the journal's syllabi cannot be read.
    bool SetUp();

    // The roadmap the buttons show a syllabus in; the real roadmap unless replaced.
    void SetRoadmapOpener(SyllabusRoadmap opener) { m_openRoadmap = std::move(opener); }

    QListWidget* List() const { return m_list; }
    QLabel* CurrentName() const { return m_current; }
    QPushButton* Button(const QString& name) const;

private:
    qint32 selectedId() const;
    void selectionChanged();
    void addEntry(const QString& name, qint32 id);
    void showCurrentName();
    void makeCurrentPressed();
    void viewPressed();
    void editPressed();
    void newPressed();
    void deletePressed();
    void importPressed();
    void exportPressed();

    QListWidget* m_list = nullptr;
    QLabel* m_current = nullptr;
    SyllabusRoadmap m_openRoadmap;
};
