#pragma once

#include <QStringList>

// The centre's administrator's and manager's commands (`centre-…`), run on the centre the
// seat's setting names (CORVANTIS_CENTRE, or the Centre setting) unless one is given:
// the exit code, or -1 when `args` is not one of them.
int RunCentreCommand(const QStringList& args);
// Their lines of the usage text.
const char* CentreCommandsUsage();
