#pragma once

// What the logic asks of the Control Center window; the shell implements it.
class ControlCenter {
public:
    virtual ~ControlCenter() = default;
    // Places the bar: left, top, width and the tutor-mode height, in twips.
    virtual void SetSize(int left, int top, int width, int tutorHeight) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int TutorHeight() const = 0;
    // Refreshes the syllabus and student labels.
    virtual void ShowStatus() = 0;
};
