#pragma once

#include "shell/students/DBLoginStudent.h"

// The login dialog of start-up: larger, with a picture and no close box.
class DBStartupLoginStudent final : public DBLoginStudent {
    Q_OBJECT
public:
    explicit DBStartupLoginStudent(const QString& studentId, QWidget* parent = nullptr);
};
