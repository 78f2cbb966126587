#pragma once

#include <QList>
#include <QString>

// Adds the built course in `courseDir` to the settings store ($CORVANTIS_REGISTRY, else
// the user's): its name and its course, lab files and answers directories under `key`,
// which defaults to the course's own CourseID. Registering again updates the entry,
// unless `onlyIfNew`: then an existing entry (and what the user changed in it) stays.
// `message` says what was done, or why nothing was.
//
// `onCentre`: on the training centre's server instead (CORVANTIS_CENTRE or the seat's
// Centre setting): the course database is put there, once, for every seat, and the
// registration joins the centre's. The lab files and answers stay in `courseDir`, which
// every seat must reach by the same path.
bool RegisterCourse(const QString& courseDir, const QString& key, bool onlyIfNew, QString& message, bool onCentre = false);

// Takes the course registered under `key` out of the settings store, with the roster
// the store keeps for it (the students' directories and journals stay where they are).
bool UnregisterCourse(const QString& key, QString& message);

struct RegisteredCourse {
    QString key;
    QString directory;
};
// The courses of the settings store, in the order the workshop lists them.
QList<RegisteredCourse> RegisteredCourses();
