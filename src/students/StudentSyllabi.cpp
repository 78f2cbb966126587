/*
 * Carries out the Syllabus window's actions on the logged-in student's syllabi and keeps
 * Workshop().CurrentSyllabus in step with the journal. The helpers find the loaded course and
 * student (a student counts only while a course is loaded) and test whether an ID is the current
 * syllabus. Editing and exporting work on a copy of the current syllabus or on a fresh load, and
 * the workshop's syllabus is overwritten only after a save succeeds. Deleting the current syllabus
 * puts the whole course in its place and writes the student's settings in the same transaction,
 * swapping back on failure.
 */
#include "students/StudentSyllabi.h"

#include "core/DBUtils.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "core/db/Database.h"
#include "course/Course.h"
#include "students/ControlCenter.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"

#include <memory>
#include <utility>

namespace {

// Mode numbers the window's roadmap callback takes: 2 edits, 3 only views.
constexpr int kRoadmapEdit = 2;
constexpr int kRoadmapView = 3;

Course* loadedCourse()
{
    return Workshop().CourseLoaded ? Workshop().CurrentCourse.get() : nullptr;
}

// Null unless a course is loaded, even when a Student object exists.
Student* loggedInStudent()
{
    return loadedCourse() ? Workshop().CurrentStudent.get() : nullptr;
}

// False when there is no current syllabus, so then no ID matches, NewID included.
bool isCurrent(qint32 id)
{
    const Syllabus* current = Workshop().CurrentSyllabus.get();
    return current && current->ID == id;
}

void showStatus()
{
    if (Workshop().appBar)
        Workshop().appBar->ShowStatus();
}

// The syllabus as the workshop holds it: a copy of the current one, else a fresh load
// from the journal.
std::unique_ptr<Syllabus> syllabusAsItStands(qint32 id)
{
    // A copy, so changes made in the roadmap and then cancelled or not saved never reach the
    // workshop's syllabus.
    if (isCurrent(id))
        return std::make_unique<Syllabus>(*Workshop().CurrentSyllabus);
    Student* student = loggedInStudent();
    return student ? student->LoadSyllabus(id) : nullptr;
}

} // namespace

QString SyllabusFileFilter()
{
    return QStringLiteral("All Files (*.*)|*.*|Corvantis Syllabus (*.syl)|*.syl");
}

// The whole-course entry comes from loading the default ID and is left out silently if that load
// fails; when the stored list cannot be read the result is false with `syllabi` empty.
bool SyllabiRead(QList<StoredSyllabus>& syllabi)
{
    syllabi.clear();
    Course* course = loadedCourse();
    Student* student = loggedInStudent();
    if (!student)
        return false;
    QList<StoredSyllabus> stored;
    if (!SyllabusListStored(course, stored))
        return false;
    if (const std::unique_ptr<Syllabus> whole = student->LoadSyllabus(Syllabus::DefaultID))
        syllabi.append({whole->ID, whole->Name});
    syllabi.append(stored);
    return true;
}

StoredSyllabus SyllabiCurrent()
{
    const Syllabus* current = Workshop().CurrentSyllabus.get();
    // With no current syllabus, NewID with an empty name stands for none.
    return current ? StoredSyllabus{current->ID, current->Name} : StoredSyllabus{Syllabus::NewID, QString()};
}

// An ID already current returns true without reloading; otherwise the loaded syllabus goes to
// StartupSetSyllabus, which takes ownership and refreshes the Control Center.
bool SyllabiMakeCurrent(qint32 id, const QString& entryText)
{
    if (isCurrent(id))
        return true;
    Student* student = loggedInStudent();
    if (!student)
        return false;
    std::unique_ptr<Syllabus> loaded = student->LoadSyllabus(id);
    if (!loaded) {
        UtilsMessage(QStringLiteral("Unable to load syllabus: ") + entryText);
        return false;
    }
    return StartupSetSyllabus(std::move(loaded));
}

// Always loads from the journal, even for the current syllabus, so the view shows what is stored;
// a failed load shows nothing.
void SyllabiView(qint32 id, const SyllabusRoadmap& roadmap)
{
    Student* student = loggedInStudent();
    if (!student)
        return;
    const std::unique_ptr<Syllabus> syllabus = student->LoadSyllabus(id);
    if (syllabus)
        roadmap(kRoadmapView, syllabus.get());
}

// The syllabus starts as NewID so that Save adds a record; Save then sets the ID the journal gave
// it, which `made` carries.
bool SyllabiNew(const SyllabusRoadmap& roadmap, StoredSyllabus& made)
{
    Course* course = loadedCourse();
    if (!course)
        return false;
    Syllabus syllabus(course);
    syllabus.ID = Syllabus::NewID;
    if (!roadmap(kRoadmapEdit, &syllabus) || !syllabus.Save())
        return false;
    made = {syllabus.ID, syllabus.Name};
    return true;
}

bool SyllabiEdit(qint32 id, const SyllabusRoadmap& roadmap, StoredSyllabus& saved)
{
    // The default syllabus and NewID are refused, since the default cannot be stored.
    if (id <= Syllabus::DefaultID)
        return false;
    // The roadmap works on a copy: the workshop's syllabus changes only with the journal.
    const std::unique_ptr<Syllabus> syllabus = syllabusAsItStands(id);
    if (!syllabus || !roadmap(kRoadmapEdit, syllabus.get()) || !syllabus->Save())
        return false;
    saved = {syllabus->ID, syllabus->Name};
    if (isCurrent(id)) {
        *Workshop().CurrentSyllabus = *syllabus;
        showStatus();
    }
    return true;
}

// The whole course is loaded before any change, so a failed load stops the delete with the journal
// untouched.
bool SyllabiDelete(qint32 id)
{
    Course* course = loadedCourse();
    Student* student = loggedInStudent();
    if (id <= Syllabus::DefaultID || !student)
        return false;
    // `course` is non-null here, since a student is found only while a course is loaded.
    if (!course->DB()) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    WorkshopState& w = Workshop();
    const bool wasCurrent = isCurrent(id);
    std::unique_ptr<Syllabus> whole;
    if (wasCurrent) {
        whole = student->LoadSyllabus(Syllabus::DefaultID);
        if (!whole) {
            UtilsMessage(QStringLiteral("Unable to load syllabus: <Entire Course>"));
            return false;
        }
    }

    // Where the centre's server went away, done whole once it is back (Retry).
    return DBRunAgainAfterLoss(course->DB(), [&] {
        Transaction transaction(*course->DB());
        if (!transaction.active()) {
            UtilsReportError(transaction.error().number);
            return false;
        }
        if (!SyllabusDelete(course, id))
            return false;
        if (wasCurrent) {
            // The student record takes the workshop's current syllabus: the whole course
            // is put in place for the write and the removed one back if anything fails,
            // the whole course kept for another attempt.
            std::unique_ptr<Syllabus> removed = std::exchange(w.CurrentSyllabus, std::move(whole));
            // SaveSettings runs while the whole course is current, so the stored settings name it
            // rather than the deleted ID; commit happens only after that write succeeds.
            const bool stored = student->SaveSettings(Student::WindowState) && transaction.commit();
            if (!stored) {
                if (transaction.error().failed())
                    UtilsReportError(transaction.error().number);
                // Puts the deleted syllabus back as current and keeps the whole course in `whole`,
                // so a retry of this lambda can swap it in again.
                whole = std::exchange(w.CurrentSyllabus, std::move(removed));
                return false;
            }
            showStatus();
            return true;
        }
        if (!transaction.commit()) {
            UtilsReportError(transaction.error().number);
            return false;
        }
        return true;
    });
}

bool SyllabiImport(StoredSyllabus& made)
{
    Course* course = loadedCourse();
    if (!course)
        return false;
    // `file` and `directory` are the dialog's starting values and hold the chosen file afterwards.
    QString file = QStringLiteral(".syl");
    QString directory = Globals().courseDir;
    if (!DialogsOpenFile(QStringLiteral("Import Syllabus"), SyllabusFileFilter(), 2, file, directory))
        return false;
    Syllabus syllabus(course);
    if (!syllabus.Import(file))
        return false;
    made = {syllabus.ID, syllabus.Name};
    return true;
}

bool SyllabiExport(qint32 id)
{
    const std::unique_ptr<Syllabus> syllabus = syllabusAsItStands(id);
    if (!syllabus)
        return false;
    // The suggested file name is the syllabus name plus .syl; the copy is written, so the current
    // syllabus is read but never changed.
    QString file = syllabus->Name + QStringLiteral(".syl");
    QString directory = Globals().courseDir;
    if (!DialogsSaveFile(QStringLiteral("Export Syllabus"), SyllabusFileFilter(), 2, file, directory))
        return false;
    return syllabus->Export(file);
}
