// corvantis-class [COURSE_KEY]: the class of a course registered on this machine (the
// first registered course when no key is given).

#include "core/Globals.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/classview/ClassWindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvantis-class"));
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals())
        return 1;
    const QStringList arguments = QApplication::arguments();
    QString courseId = arguments.size() > 1 ? arguments.at(1) : QString();
    if (courseId.isEmpty())
        courseId = Registry().GetCourseID(1);

    ClassWindow window;
    window.show();
    // Read once the window is up, so that the reading shows its progress in it.
    QTimer::singleShot(0, &window, [&] { window.OpenCourse(courseId); });
    return app.exec();
}
