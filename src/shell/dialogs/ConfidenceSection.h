#pragma once

#include <QGroupBox>

class Database;
class QLabel;
class QListWidget;
class TreeObject;

// The progress report's account of how sure the student was: for each test the four
// counts (sure or unsure, right or wrong), the share right at each confidence, the
// verdict in words, and the answers the student was sure of and got wrong, skill by
// skill, with the task to go back to.
class ConfidenceSection final : public QGroupBox {
public:
    explicit ConfidenceSection(QWidget* parent = nullptr);

    // Reads the answers below `object` from the journal; false (and the section emptied)
    // when they could not be read.
    bool Show(Database* db, const TreeObject* object);

    // The figure of one test ("Pre", "Post") and column ("SureRight", "SureWrong",
    // "UnsureRight", "UnsureWrong", "SureAccuracy", "UnsureAccuracy", "Verdict").
    QLabel* Figure(const QString& name) const;
    QLabel* NotRecorded = nullptr;
    QListWidget* SureButWrongList = nullptr;

private:
    QList<QLabel*> m_figures;
};
