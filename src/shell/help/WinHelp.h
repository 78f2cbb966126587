#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class HelpBrowser;
class QWidget;

// The help viewer a window hosts in one of its panels (or, without a host, in a window
// of its own), steered to a document and a topic. The viewer lives in this process.
class WinHelp {
public:
    WinHelp() = default;
    WinHelp(const WinHelp&) = delete;
    WinHelp& operator=(const WinHelp&) = delete;
    ~WinHelp();

    // Switches the running viewer to `sFile` and, when given, to that topic.
    void SetContext(const QString& sFile, std::optional<int> lContextID = std::nullopt);
    // Shows topic `lContextID` of the document shown; 0 shows nothing new.
    void SetContextID(int lContextID);
    // Starts the viewer on `sFile` inside `hParent` (nullptr: a window of its own), at
    // the topic when one is given. False when the file cannot be shown.
    bool Init(QWidget* hParent, const QString& sFile, std::optional<int> lContextID = std::nullopt);
    // Fits the viewer to its host again; hosts call it after they were laid out.
    void SizeToParent();
    void Quit();

    bool Running() const { return !m_viewer.isNull(); }
    QString File() const { return m_file; }
    HelpBrowser* Viewer() const;

private:
    QString m_file;
    QPointer<HelpBrowser> m_viewer;
    QPointer<QWidget> m_parent;
};
