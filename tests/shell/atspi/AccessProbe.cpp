#include "core/Globals.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"
#include "shell/appbar/AppBar.h"
#include "shell/dialogs/DBTrueFalse.h"
#include "students/Workshop.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// The Control Center and a pretest question, as the screen-reader test meets them: it
// reads both over the accessibility bus and answers by keyboard. When the question
// window closes, the response it left is printed ("response=N answer=N") and the
// program ends; after a minute without that it gives up.
int main(int argc, char** argv)
{
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    qputenv("CORVANTIS_REGISTRY", QDir(work.path()).filePath(QStringLiteral("registry.db")).toUtf8());
    qputenv("XDG_STATE_HOME", QDir(work.path()).filePath(QStringLiteral("state")).toUtf8());
    QApplication app(argc, argv);
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals() || !ShellInitScreenGlobals())
        return 1;

    AppBar bar;
    Workshop().appBar = &bar;
    bar.show();

    QuestionExchange().dialogResult = -1;
    QuestionExchange().answer = -1;
    auto* question = new DBTrueFalse(Prompt{kTrueFalseDialog, QStringLiteral("Pretest (1 of 1)"),
                                            QStringLiteral("The SUM function adds the values of a range of cells."), 0,
                                            {{QStringLiteral("pretest"), true},
                                             {QStringLiteral("name"), QStringLiteral("Sums")},
                                             {QStringLiteral("answer"), 1}}});
    QObject::connect(question, &QObject::destroyed, &app, [] {
        std::printf("response=%d answer=%d\n", int(QuestionExchange().dialogResult), int(QuestionExchange().answer));
        std::fflush(stdout);
        QApplication::exit(0);
    });
    DBQuestion::Show(question);
    QTimer::singleShot(60000, &app, [] { QApplication::exit(3); });
    const int result = app.exec();
    Workshop().appBar = nullptr;
    return result;
}
