#pragma once

#include <QString>

#include <functional>
#include <memory>

class Assistant;
class ControlCenter;
class Course;
class Student;
class Syllabus;
class Tutor;

// The running workshop's state: one of each, for the whole program.
struct WorkshopState {
    WorkshopState();
    ~WorkshopState();

    std::unique_ptr<Student> CurrentStudent;
    bool StudentLoggedIn = false;
    std::unique_ptr<Course> CurrentCourse;
    bool CourseLoaded = false;
    std::unique_ptr<Syllabus> CurrentSyllabus;
    std::unique_ptr<Tutor> CurrentTutor;
    bool TutorRunning = false;
    // The student declined to go on: the session stops after the current step.
    bool StopAfter = false;
    std::unique_ptr<Assistant> CurrentAssistant;
    bool GuestLoggedIn = false;
    bool MultiUserMode = false;
    QString StudentRootDir;
    // The installation's wave directory, read at start-up.
    QString WaveDir;
    // The backdrop program's window while it runs (0: none).
    quint32 BackdropWindow = 0;
    // The backdrop program was not found and the student declined to locate it: it is
    // not asked for again in this run.
    bool BackdropUnavailable = false;
    // The desktop drags windows with their contents.
    bool DragFullWindows = false;
    // The workshop is closing: windows that close now must not start anything.
    bool Quitting = false;
    // The Control Center's width at start and 8 pixels, all in twips: the question
    // windows size and place themselves by them.
    int BarStartWidth = 0;
    int PixelsX8 = 120;
    int PixelsY8 = 120;
    // The student directory, shared by every Student object.
    QString StudentPath;

    // The Control Center window, when there is one.
    ControlCenter* appBar = nullptr;
    // Starts (true) or stops (false) the backdrop program; installed by start-up.
    std::function<void(bool)> backdrop;
    // Tells the assistant to speak in its verbose manner or not; installed with it.
    std::function<void(bool)> assistantVerbose;
};

WorkshopState& Workshop();
// Drops the loaded course, if any.
void WorkshopFreeCourse();
// Makes `syllabus` the current one and refreshes the Control Center.
bool StartupSetSyllabus(std::unique_ptr<Syllabus> syllabus);
