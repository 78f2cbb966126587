// corvantis-class [COURSE_KEY] [--export FILE]: the class of a course registered on
// this machine (the first registered course when no key is given). With --export the
// class matrix is written to FILE (.csv, .fods or .pdf, by its ending) without a window,
// for a teacher's scripts; the journals that could not be read are listed on standard
// error, and the program ends.

#include "classview/ClassTable.h"
#include "core/Globals.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/classview/ClassWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

int exportClass(const QString& courseId, const QString& file)
{
    ClassWindow window;
    if (!window.OpenCourse(courseId)) {
        std::fprintf(stderr, "corvantis-class: %s\n", qPrintable(window.Status->text()));
        return 1;
    }
    window.ShowView(ClassWindow::UnreadView);
    for (const QVariantList& row : window.CurrentTable().rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(ClassTable::cellText(cell));
        std::fprintf(stderr, "corvantis-class: left out: %s\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
    window.ShowView(ClassWindow::MatrixView);
    QString reason;
    if (!window.ExportTo(QFileInfo(file).suffix().toLower(), file, reason)) {
        std::fprintf(stderr, "corvantis-class: %s\n", qPrintable(reason));
        return 1;
    }
    std::printf("wrote the class of %s to %s\n", qPrintable(courseId), qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvantis-class"));
    QStringList arguments = QApplication::arguments().mid(1);
    QString exportTo;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--export")); at >= 0) {
        if (at + 1 >= arguments.size()) {
            std::fputs("usage: corvantis-class [COURSE_KEY] [--export FILE.csv|FILE.fods|FILE.pdf]\n", stderr);
            return 2;
        }
        exportTo = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    // Without a window nobody answers a question: each takes its default answer.
    QtScreen screen;
    if (exportTo.isEmpty())
        UtilsSetScreen(&screen);
    if (!UtilsInitGlobals())
        return 1;
    QString courseId = arguments.value(0);
    if (courseId.isEmpty())
        courseId = Registry().GetCourseID(1);
    if (!exportTo.isEmpty())
        return exportClass(courseId, exportTo);

    ClassWindow window;
    window.show();
    // Read once the window is up, so that the reading shows its progress in it.
    QTimer::singleShot(0, &window, [&] { window.OpenCourse(courseId); });
    return app.exec();
}
