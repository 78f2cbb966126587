/*
 * Constructs a DBLoginStudent with its second argument fixed to true.
 */
#include "shell/students/DBStartupLoginStudent.h"

DBStartupLoginStudent::DBStartupLoginStudent(const QString& studentId, QWidget* parent)
    : DBLoginStudent(studentId, true, parent)
{
}
