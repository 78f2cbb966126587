// The window that lists what a lab's checks found wrong.

#include "Scene.h"

#include "shell/dialogs/DBLabChecks.h"

// Passes a single message with false as the last argument, where the advisory scene passes true.
CORVANTIS_SCENE(LabChecksRequired, "dialog-lab-checks-required")
{
    return new DBLabChecks(QStringLiteral("Add up a column"),
                           {QStringLiteral("Cell B6 should add up B2:B5 with a formula: =SUM(B2:B5)")}, false);
}

// Passes three messages, the last a long one that quotes a parse error, with true as the last
// argument.
CORVANTIS_SCENE(LabChecksAdvisory, "dialog-lab-checks-advisory")
{
    return new DBLabChecks(
        QStringLiteral("Make a bulleted list"),
        {QStringLiteral("Passport, the first thing to pack, should have a bullet."),
         QStringLiteral("The heading \"Packing list\" should have no bullet."),
         QStringLiteral("packing.fodt could not be read as a text document: it is not a text document saved in the flat "
                        "format (line 12: Premature end of document.). Save it again with File > Save, keeping its name and "
                        "format.")},
        true);
}
