/*
 * Shows the help viewer in each of its hosts: embedded in a panel, as a document window, as a
 * legend in three modes, and as tutorial pages. A host that fails to open yields nullptr. Hosts
 * held in unique_ptr are freed on that path and released to the caller on success.
 */
#include "Scene.h"

#include "shell/help/HelpLaunch.h"
#include "shell/help/HelpWindow.h"
#include "shell/help/LegendWindow.h"
#include "shell/help/TutorialWindow.h"
#include "shell/help/WinHelp.h"

#include "core/Globals.h"
#include "core/Paths.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with a panel that hosts the help viewer, as the tutor bar hosts a learning file.
class HelpHost : public QWidget {
public:
    HelpHost()
    {
        setWindowTitle(QStringLiteral("Help in a panel"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("The panel below hosts the help viewer at topic 1078:"), this));
        m_panel = new QFrame(this);
        m_panel->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(m_panel, 1);
        resize(460, 420);
    }
    // Activating the layout first gives the panel its final geometry before Init places the viewer
    // inside it.
    bool start()
    {
        layout()->activate();
        return m_help.Init(m_panel, HelpUserGuide(), 1078);
    }

protected:
    // Re-runs the layout before SizeToParent, so the viewer takes the panel's new size rather than
    // the old one.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        layout()->activate();
        m_help.SizeToParent();
    }

private:
    QFrame* m_panel;
    WinHelp m_help;
};

// The mode is passed through unchanged; the legend scenes use 1, 2 and 4.
LegendWindow* legend(int mode)
{
    auto* window = new LegendWindow;
    window->setMode(mode);
    return window;
}

} // namespace

CORVANTIS_SCENE(HelpInPanel, "help-winhelp-panel")
{
    auto host = std::make_unique<HelpHost>();
    if (!host->start())
        return nullptr;
    return host.release();
}

CORVANTIS_SCENE(HelpDocumentWindow, "help-document-window")
{
    auto window = std::make_unique<HelpWindow>();
    if (!window->open(HelpUserGuide()))
        return nullptr;
    return window.release();
}

CORVANTIS_SCENE(HelpLegendBrowse, "help-legend-browse")
{
    return legend(1);
}

CORVANTIS_SCENE(HelpLegendSyllabus, "help-legend-edit-syllabus")
{
    return legend(2);
}

CORVANTIS_SCENE(HelpLegendReset, "help-legend-reset")
{
    return legend(4);
}

CORVANTIS_SCENE(HelpTutorialFirstPage, "help-tutorial-first-page")
{
    const QStringList pages =
        TutorialWindow::TutorialPages(UtilsJoinPath(Globals().programDir, QStringLiteral("Tutorial")), 5001);
    if (pages.isEmpty())
        return nullptr;
    return new TutorialWindow(TutorialWindow::TutorialTitle(5001), pages);
}

CORVANTIS_SCENE(HelpTutorialLabPage, "help-tutorial-lab-page")
{
    const QStringList pages =
        TutorialWindow::TutorialPages(UtilsJoinPath(Globals().programDir, QStringLiteral("Tutorial")), 5004);
    // showPage(1) needs a second page, so a tutorial with fewer than two pages ends the scene.
    if (pages.size() < 2)
        return nullptr;
    auto* window = new TutorialWindow(TutorialWindow::TutorialTitle(5004), pages);
    window->showPage(1);
    return window;
}
