/*
 * Connects each dialog kind the logic can request to the function that shows it, through
 * QtScreen::registerDialog. Most kinds map straight to a class's static Open. The question kinds
 * build their window with new and pass it to DBQuestion::Show. The assistant's handler looks up
 * the wave directory on first use and chooses between the given sound output and the desktop's.
 * ShellShowProgressReport reports on the workshop's current course.
 */
#include "shell/dialogs/GeneralDialogs.h"

#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Registry.h"
#include "course/Course.h"
#include "shell/QtScreen.h"
#include "shell/dialogs/DBAsk.h"
#include "shell/dialogs/DBAssistant.h"
#include "shell/dialogs/DBGraphCorrect.h"
#include "shell/dialogs/DBLabChecks.h"
#include "shell/dialogs/DBLocate.h"
#include "shell/dialogs/DBMultiChoice.h"
#include "shell/dialogs/DBProgress.h"
#include "shell/dialogs/DBRequest.h"
#include "shell/dialogs/DBResetOptions.h"
#include "shell/dialogs/DBShortAnswer.h"
#include "shell/dialogs/DBTrueFalse.h"
#include "shell/dialogs/FileDialogs.h"
#include "shell/dialogs/QtSoundPlayer.h"
#include "students/Workshop.h"
#include "tutor/Assistant.h"
#include "tutor/TutorDialogs.h"

#include <memory>
#include <optional>

namespace {

SoundPlayer& desktopSound()
{
    // This function-local static is created only the first time an assistant runs without a sound
    // output passed in, and it lives until the program exits.
    static QtSoundPlayer player;
    return player;
}

} // namespace

void ShellRegisterGeneralDialogs(QtScreen& screen, SoundPlayer* sound)
{
    // The wave directory is looked up (and, when it is missing, asked for) once; a
    // student who declines to locate it hears no voice rather than being asked again.
    auto waveDir = std::make_shared<std::optional<QString>>();
    // The shared_ptr lets every call of this handler see the one cached directory. `sound` is a
    // raw pointer that the caller keeps alive.
    screen.registerDialog(kAssistantDialog, [sound, waveDir](const Prompt& prompt) {
        // Whatever WavePath returns, even an empty path, is stored, so the lookup runs at most
        // once.
        if (!waveDir->has_value())
            *waveDir = Registry().WavePath();
        return DBAssistant::Open(prompt, sound ? *sound : desktopSound(), **waveDir);
    });
    screen.registerDialog(kRequestDialog, &DBRequest::Open);
    screen.registerDialog(kProgressDialog, &DBProgress::Open);
    screen.registerDialog(kLocateDialog, &DBLocate::Open);
    screen.registerDialog(kAskDialog, &DBAsk::Open);
    screen.registerDialog(kResetOptionsDialog, &DBResetOptions::Open);
    screen.registerDialog(kFileDialog, &ShellFileDialog);
    screen.registerDialog(kTrueFalseDialog, [](const Prompt& prompt) { return DBQuestion::Show(new DBTrueFalse(prompt)); });
    screen.registerDialog(kMultiChoiceDialog, [](const Prompt& prompt) { return DBQuestion::Show(new DBMultiChoice(prompt)); });
    screen.registerDialog(kShortAnswerDialog, [](const Prompt& prompt) { return DBQuestion::Show(new DBShortAnswer(prompt)); });
    screen.registerDialog(kProgressReportDialog, &DBGraphCorrect::Open);
    screen.registerDialog(kLabChecksDialog, &DBLabChecks::Open);
}

void ShellShowProgressReport()
{
    Course* course = Workshop().CurrentCourse.get();
    // With no current course, only a debug message is written and no window appears.
    if (!course) {
        UtilsDebugMessage(QStringLiteral("No course is loaded for the progress report."));
        return;
    }
    DialogsProgressReport(course, false);
}
