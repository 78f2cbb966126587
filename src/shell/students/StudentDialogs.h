#pragma once

class QtScreen;

// Registers the student and course dialogs (login, start-up login, roster, new
// student, student info, set password, open course) for their prompt kinds.
void ShellRegisterStudentDialogs(QtScreen& screen);
