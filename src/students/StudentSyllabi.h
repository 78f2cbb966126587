#pragma once

#include "syllabus/StoredSyllabi.h"

#include <QList>
#include <QString>

#include <functional>

class Syllabus;

// What the Syllabus window's buttons do to the logged-in student's syllabi and to the
// workshop's current one. The window reads its list, calls these and shows what they
// give back; each does nothing (false) when no student or course is loaded.

// Shows `syllabus` in the roadmap, mode 2 to edit it and mode 3 to view it; true when the
// roadmap closed with OK. The window supplies it.
using SyllabusRoadmap = std::function<bool(int mode, Syllabus* syllabus)>;

// The exchange file's filter, "|"-separated pairs of description and pattern.
QString SyllabusFileFilter();

// The default syllabus (ID 0) first, then the journal's stored syllabi in their stored
// order. False when the journal's syllabi cannot be read.
bool SyllabiRead(QList<StoredSyllabus>& syllabi);
// The workshop's current syllabus; ID -1 when there is none.
StoredSyllabus SyllabiCurrent();

// Make Current: the syllabus becomes the workshop's current one and the Control Center
// shows it; nothing happens when it already is. When it does not load: the message
// "Unable to load syllabus: " + `entryText`, the current one stays, false.
bool SyllabiMakeCurrent(qint32 id, const QString& entryText);
// View: a fresh copy of the syllabus, the current one too, shown in the roadmap.
void SyllabiView(qint32 id, const SyllabusRoadmap& roadmap);
// New: an empty syllabus shaped in the roadmap and stored on OK; true with `made` set.
bool SyllabiNew(const SyllabusRoadmap& roadmap, StoredSyllabus& made);
// Edit: the stored syllabus shaped in the roadmap and stored on OK; true with `saved`
// set. When it is the current one, the workshop's syllabus takes the changes once they
// are stored and the Control Center shows its new name; a failed save leaves it as it was.
bool SyllabiEdit(qint32 id, const SyllabusRoadmap& roadmap, StoredSyllabus& saved);
// Delete: the stored syllabus and its list leave the journal. When it is the current
// one the whole course becomes current and the journal records that together with the
// removal, so that no later login looks for the removed syllabus (or a new one given
// its number). On a failure nothing has changed, on disk or in the workshop.
bool SyllabiDelete(qint32 id);
// Import: an exchange file the student chooses becomes a new stored syllabus; true with
// `made` set.
bool SyllabiImport(StoredSyllabus& made);
// Export: the syllabus as the workshop holds it (the current one itself when it is
// current) written to an exchange file the student names.
bool SyllabiExport(qint32 id);
