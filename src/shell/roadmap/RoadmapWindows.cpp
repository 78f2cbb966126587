/*
 * Opens the roadmap, the syllabus dialog and the preferences dialog, and keeps at most one
 * browsing roadmap through a function-local QPointer that Qt clears once that window is destroyed.
 * Modeless roadmaps live on the heap and delete themselves on close. Modal ones and the other
 * dialogs live on the stack while they run.
 */
#include "shell/roadmap/RoadmapWindows.h"

#include "shell/ShowForm.h"
#include "shell/preferences/DBProperties.h"
#include "shell/roadmap/DBSyllabus.h"
#include "shell/roadmap/Roadmap.h"

#include <QPointer>

namespace {
QPointer<Roadmap>& browsingRoadmap()
{
    static QPointer<Roadmap> roadmap;
    return roadmap;
}
} // namespace

bool ShellShowRoadmap(int mode, bool modal, Syllabus* syllabus, QWidget* parent)
{
    QPointer<Roadmap>& browsing = browsingRoadmap();
    if (browsing) {
        if (mode == Roadmap::Browse) {
            browsing->raise();
            browsing->activateWindow();
            return true;
        }
        // Any other mode closes the browsing roadmap before the new one opens. That window has
        // delete-on-close set, so closing it also frees it.
        browsing->close();
    }
    if (!modal) {
        auto* roadmap = new Roadmap(mode, syllabus, parent);
        roadmap->setAttribute(Qt::WA_DeleteOnClose);
        // The window was never shown, so it is deleted directly rather than closed.
        if (!roadmap->SetUp()) {
            delete roadmap;
            return false;
        }
        // Only a modeless browse roadmap is remembered; a modal one is never raised later.
        if (mode == Roadmap::Browse)
            browsing = roadmap;
        return UtilsShowForm(roadmap, false) == 1;
    }
    Roadmap roadmap(mode, syllabus, parent);
    if (!roadmap.SetUp())
        return false;
    return UtilsShowForm(&roadmap, true) == 1;
}

void ShellShowSyllabusDialog(QWidget* parent)
{
    DBSyllabus dialog(parent);
    if (dialog.SetUp())
        UtilsShowForm(&dialog, true);
}

bool ShellShowPreferences(QWidget* parent)
{
    DBProperties dialog(parent);
    if (!dialog.SetUp())
        return false;
    return UtilsShowForm(&dialog, true) == 1;
}
