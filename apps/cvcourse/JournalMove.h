#pragma once

#include <QString>

// A student's journal moved between a single seat's file and a training centre's server
// (CORVANTIS_CENTRE or the seat's Centre setting), progress, answers and syllabi whole.

// The journal file in `studentDir` put on the centre's server, where the workshop of
// every seat finds it by that directory; the file is left as it was. With `courseKey`,
// the student (ID and name from the journal) joins that course's roster on the centre.
// Never over a journal already on the server.
bool MoveJournalIn(const QString& studentDir, const QString& courseKey, QString& message);
// The journal of `studentDir` on the centre's server written to the new file `file`.
bool MoveJournalOut(const QString& studentDir, const QString& file, QString& message);
// Every course and journal on the centre's server given the tables and columns this
// version of the workshop adds to older ones, and shared with the centre's roles: what
// a seat cannot do itself, done by the centre's administrator after the setup.
bool UpgradeCentreSchemas(const QString& connection, QString& message);
