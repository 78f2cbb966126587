#pragma once

#include <QString>

// A small but complete course source: two goals, three skills with prerequisites, four
// tasks, every kind of question, lab and answer links, workbooks, clean-up patterns,
// student defaults and a syllabus.
QString TinyCourseYaml();
// Writes the course file `yaml` and the folders the tiny course refers to into `dir`.
void WriteTinyCourse(const QString& dir, const QString& yaml);
// The 1-based number of the first line of `text` that holds `needle`; 0 when none does.
int LineOf(const QString& text, const QString& needle);
