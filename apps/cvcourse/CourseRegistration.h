#pragma once

#include <QString>

// Adds the built course in `courseDir` to the settings store ($CORVANTIS_REGISTRY, else
// the user's): its name and its course, lab files and answers directories under `key`,
// which defaults to the course's own CourseID. Registering again updates the entry,
// unless `onlyIfNew`: then an existing entry (and what the user changed in it) stays.
// `message` says what was done, or why nothing was.
bool RegisterCourse(const QString& courseDir, const QString& key, bool onlyIfNew, QString& message);
