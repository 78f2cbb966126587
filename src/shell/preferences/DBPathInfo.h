#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The four directories the workshop uses: wave files and tutorials for the
// installation, lab files and answers for the course.
class DBPathInfo final : public QDialog {
    Q_OBJECT
public:
    explicit DBPathInfo(QWidget* parent = nullptr);

    void SetUp();
    QLineEdit* Directory(int row) const;
    QPushButton* Browse(int row) const;
    QPushButton* Button(const QString& name) const;

    // What the browse button of a row offers: the file it proposes and the filter.
    struct RowFiles {
        QString defaultFile;
        QString filter;
    };
    // False after a debug message for a row outside 0 to 3.
    static bool FilesOfRow(int row, RowFiles& files);

    // Asks for a file like `file` starting in `directory`; true with `directory` set
    // to the chosen file's directory.
    using Browser = std::function<bool(const QString& file, QString& directory, const QString& filter)>;
    void SetBrowser(Browser browser) { m_browse = std::move(browser); }

    static constexpr int Rows = 4;

private:
    void browse(int row);
    void ok();

    QLineEdit* m_directories[Rows] = {};
    QPushButton* m_browseButtons[Rows] = {};
    class QGroupBox* m_courseFrame = nullptr;
    Browser m_browse;
};

// Shows the path dialog modally over `parent`; true after OK.
bool ShellShowPathInfo(QWidget* parent = nullptr);
