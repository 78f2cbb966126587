/*
 * Keeps one in-process HelpBrowser behind a QPointer, so Running turns false whenever the viewer
 * is deleted, including by its host. Init creates or reuses the viewer and places it, SetContext
 * and SetContextID steer it, and Quit or the destructor deletes it.
 */
#include "shell/help/WinHelp.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "shell/help/HelpBrowser.h"

#include <QWidget>

WinHelp::~WinHelp()
{
    Quit();
}

void WinHelp::SetContext(const QString& sFile, std::optional<int> lContextID)
{
    if (!Running()) {
        UtilsDebugMessage(QStringLiteral("Win help has not been launched."));
        return;
    }
    // With no topic the document opens at context 0; on failure m_file keeps the last file that
    // opened.
    if (!m_viewer->openDocument(sFile, lContextID.value_or(0))) {
        UtilsReportError(Err::FileNotFound, sFile);
        return;
    }
    m_file = sFile;
}

void WinHelp::SetContextID(int lContextID)
{
    if (lContextID != 0 && Running())
        m_viewer->showTopic(lContextID);
}

bool WinHelp::Init(QWidget* hParent, const QString& sFile, std::optional<int> lContextID)
{
    // Stored before opening, so File reports sFile even when Init fails.
    m_file = sFile;
    if (!Running()) {
        auto* viewer = new HelpBrowser(hParent);
        if (!viewer->openDocument(sFile)) {
            // Deleting the viewer that failed to open keeps Running false.
            delete viewer;
            UtilsReportError(Err::FileNotFound, sFile);
            return false;
        }
        m_viewer = viewer;
    } else if (!m_viewer->openDocument(sFile)) {
        UtilsReportError(Err::FileNotFound, sFile);
        return false;
    }
    if (hParent) {
        if (m_viewer->parentWidget() != hParent)
            m_viewer->setParent(hParent);
        m_parent = hParent;
        SizeToParent();
    } else {
        m_parent = nullptr;
        m_viewer->setWindowTitle(QStringLiteral("Help"));
        m_viewer->resize(560, 480);
    }
    // Needed after setParent as well, which hides the widget it moves.
    m_viewer->show();
    // Opens the file a second time, now at the topic.
    if (lContextID)
        SetContext(sFile, lContextID);
    return true;
}

void WinHelp::SizeToParent()
{
    if (Running() && m_parent)
        m_viewer->setGeometry(m_parent->rect());
}

void WinHelp::Quit()
{
    if (!Running())
        return;
    delete m_viewer.data();
    m_viewer = nullptr;
}

HelpBrowser* WinHelp::Viewer() const
{
    return m_viewer.data();
}
