/*
 * Holds the program's single WorkshopState, a function-local static built on first call to
 * Workshop(), and the two steps that replace its course and syllabus.
 */
#include "students/Workshop.h"

#include "course/Course.h"
#include "students/ControlCenter.h"
#include "students/Student.h"
#include "syllabus/Syllabus.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

WorkshopState::WorkshopState() = default;
WorkshopState::~WorkshopState() = default;

WorkshopState& Workshop()
{
    static WorkshopState state;
    return state;
}

void WorkshopFreeCourse()
{
    WorkshopState& w = Workshop();
    // The syllabus holds the course's objects: it goes first.
    w.CurrentSyllabus.reset();
    if (w.CurrentCourse)
        w.CurrentCourse->FreeCourse();
    w.CurrentCourse.reset();
    w.CourseLoaded = false;
}

// A null syllabus is refused and the current one kept.
bool StartupSetSyllabus(std::unique_ptr<Syllabus> syllabus)
{
    if (!syllabus)
        return false;
    Workshop().CurrentSyllabus = std::move(syllabus);
    if (Workshop().appBar)
        Workshop().appBar->ShowStatus();
    return true;
}
