// cvcourse: the course compiler. Course authors write a course as a YAML file beside
// folders of lab files, learning files, answers and help; this checks it, builds the
// course directory the workshop reads, and registers a built course in the settings store.

#include "CourseChecker.h"
#include "CourseReader.h"
#include "CourseRegistration.h"
#include "CourseWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fputs("usage: cvcourse check DIR\n"
               "       cvcourse build DIR OUT\n"
               "       cvcourse register OUT [--key KEY] [--if-new]\n"
               "DIR holds course.yaml with labs/, answers/ and help/ beside it (see courses/README.md);\n"
               "OUT is the course directory the workshop reads.\n",
               stderr);
    return 2;
}

void print(const Diagnostics& diagnostics)
{
    for (const Diagnostic& d : diagnostics)
        std::fprintf(stderr, "%s\n", qPrintable(d.text()));
}

// Reads and checks the source; the course when nothing is wrong.
std::optional<CourseSource> load(const QString& dir, Diagnostics& diagnostics)
{
    const QString file = QDir(dir).filePath(CourseLayout::courseFile());
    std::optional<CourseSource> course = ReadCourseFile(file, diagnostics);
    if (course)
        CheckCourse(*course, dir, file, diagnostics);
    if (!diagnostics.isEmpty())
        return std::nullopt;
    return course;
}

} // namespace

int main(int argc, char** argv)
{
    // Only building draws (the splash), which needs fonts but never a display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && qstrcmp(argv[1], "build") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    Diagnostics diagnostics;

    if (command == QLatin1String("check") && args.size() == 2) {
        const std::optional<CourseSource> course = load(args[1], diagnostics);
        print(diagnostics);
        if (!course)
            return 1;
        std::fflush(stderr);
        std::printf("%s: no errors\n", qPrintable(QDir(args[1]).filePath(CourseLayout::courseFile())));
        return 0;
    }
    if (command == QLatin1String("build") && args.size() == 3) {
        const std::optional<CourseSource> course = load(args[1], diagnostics);
        if (!course || !BuildCourse(*course, args[1], args[2], diagnostics)) {
            print(diagnostics);
            return 1;
        }
        std::printf("%s: built %s\n", qPrintable(QFileInfo(args[2]).absoluteFilePath()), qPrintable(course->name));
        return 0;
    }
    if (command == QLatin1String("register") && args.size() >= 2) {
        QString key;
        bool onlyIfNew = false;
        for (int i = 2; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--key") && i + 1 < args.size())
                key = args[++i];
            else if (args[i] == QLatin1String("--if-new"))
                onlyIfNew = true;
            else
                return usage();
        }
        QString message;
        const bool registered = RegisterCourse(args[1], key, onlyIfNew, message);
        std::fprintf(registered ? stdout : stderr, "%s\n", qPrintable(message));
        return registered ? 0 : 1;
    }
    return usage();
}
