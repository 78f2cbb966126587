#pragma once

#include "shell/students/FixedDialog.h"

class QListWidget;

// Open Course: the registered courses by name; Locate registers another one.
class DBOpenCourse final : public FixedDialog {
    Q_OBJECT
public:
    explicit DBOpenCourse(QWidget* parent = nullptr);

    QString courseKey() const { return m_key; }
    QString courseDir() const { return m_dir; }
    QString courseName() const { return m_name; }

    void accept() override;

private:
    void fill();
    void locate();

    QListWidget* m_courses = nullptr;
    QString m_key;
    QString m_dir;
    QString m_name;
};
