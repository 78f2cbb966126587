// cvcourse: the course compiler. Course authors write a course as a YAML file beside
// folders of lab files, learning files, answers and help; this checks it, builds the
// course directory the workshop reads, and registers a built course in the settings store.

#include "CentreCommands.h"
#include "CourseChecker.h"
#include "CourseLoad.h"
#include "CourseRegistration.h"
#include "CourseTry.h"
#include "CourseWriter.h"
#include "JournalMove.h"

#include "centre/CentreSetup.h"
#include "core/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: cvcourse check DIR [--allow-unchecked]\n"
               "       cvcourse build DIR OUT [--allow-unchecked] [--installed-as FINAL]\n"
               "       cvcourse register OUT [--key KEY] [--if-new] [--centre [CONNECTION]]\n"
               "       cvcourse unregister KEY\n"
               "       cvcourse courses           (KEY and directory of each registered course)\n"
               "       cvcourse try DIR TASK      (TASK: a task's ID or folder)\n"
               "       cvcourse journal-in STUDENT_DIR [--course KEY]\n"
               "       cvcourse journal-out STUDENT_DIR FILE\n"
               "%s"
               "DIR holds course.yaml with labs/, answers/ and help/ beside it (see courses/README.md);\n"
               "OUT is the course directory the workshop reads.\n",
               CentreCommandsUsage());
    return 2;
}

void print(const Diagnostics& diagnostics)
{
    for (const Diagnostic& d : diagnostics)
        std::fprintf(stderr, "%s\n", qPrintable(d.text()));
}

// Takes the options out of `args`; false when one is unknown or lacks its value.
// `installedAs` is only for `build`: a packager writes the course into a staging
// directory, and the course must point at where it will be installed.
bool takeOptions(QStringList& args, CourseLoadOptions& options, QString& installedAs)
{
    for (int i = 1; i < args.size();) {
        if (args[i] == QLatin1String("--allow-unchecked")) {
            options.allowUnchecked = true;
            args.removeAt(i);
        } else if (args[i] == QLatin1String("--installed-as") && args.first() == QLatin1String("build")) {
            if (i + 1 >= args.size())
                return false;
            installedAs = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Building (and trying, which builds) draws the splash: fonts, but never a display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && (qstrcmp(argv[1], "build") == 0 || qstrcmp(argv[1], "try") == 0)) {
        // Only for this program: the lab's programs that `try` starts need the display.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        if (platform.isNull())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", platform);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    Diagnostics diagnostics;
    CourseLoadOptions options;
    QString installedAs;
    if ((command == QLatin1String("check") || command == QLatin1String("build")) && !takeOptions(args, options, installedAs))
        return usage();

    if (command == QLatin1String("check") && args.size() == 2) {
        const std::optional<CourseSource> course = LoadCourseSource(args[1], options, diagnostics);
        print(diagnostics);
        if (!course)
            return 1;
        std::fflush(stderr);
        std::printf("%s: no errors\n", qPrintable(QDir(args[1]).filePath(CourseLayout::courseFile())));
        return 0;
    }
    if (command == QLatin1String("build") && args.size() == 3) {
        const std::optional<CourseSource> course = LoadCourseSource(args[1], options, diagnostics);
        if (!course || !BuildCourse(*course, args[1], args[2], diagnostics, installedAs)) {
            print(diagnostics);
            return 1;
        }
        std::printf("%s: built %s\n", qPrintable(QFileInfo(args[2]).absoluteFilePath()), qPrintable(course->name));
        return 0;
    }
    if (command == QLatin1String("try") && args.size() == 3) {
        options.proveChecks = false;
        const std::optional<CourseSource> course = LoadCourseSource(args[1], options, diagnostics);
        print(diagnostics);
        if (!course)
            return 2;
        return TryTask(*course, args[1], QDir(args[1]).filePath(CourseLayout::courseFile()), args[2], stdout, stderr);
    }
    // A journal onto the training centre's server, and back to a file.
    if (command == QLatin1String("journal-in") && (args.size() == 2 || (args.size() == 4 && args[2] == QLatin1String("--course")))) {
        QString message;
        const bool moved = MoveJournalIn(args[1], args.value(3), message);
        std::fprintf(moved ? stdout : stderr, "%s\n", qPrintable(message));
        return moved ? 0 : 1;
    }
    if (command == QLatin1String("journal-out") && args.size() == 3) {
        QString message;
        const bool written = MoveJournalOut(args[1], args[2], message);
        std::fprintf(written ? stdout : stderr, "%s\n", qPrintable(message));
        return written ? 0 : 1;
    }
    // The centre's administrator's and manager's commands.
    if (const int code = RunCentreCommand(args); code >= 0)
        return code;
    if (command == QLatin1String("register") && args.size() >= 2) {
        QString key;
        bool onlyIfNew = false;
        bool onCentre = false;
        for (int i = 2; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--key") && i + 1 < args.size())
                key = args[++i];
            else if (args[i] == QLatin1String("--if-new"))
                onlyIfNew = true;
            else if (args[i] == QLatin1String("--centre")) {
                onCentre = true;
                // The centre named here rather than by the seat's setting.
                if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                    const QString refusal = CentreConnectionRefusal(args[++i]);
                    if (!refusal.isEmpty()) {
                        std::fprintf(stderr, "%s\n", qPrintable(refusal));
                        return 2;
                    }
                    qputenv("CORVANTIS_CENTRE", args[i].toUtf8());
                }
            }
            else
                return usage();
        }
        QString message;
        const bool registered = RegisterCourse(args[1], key, onlyIfNew, message, onCentre);
        std::fprintf(registered ? stdout : stderr, "%s\n", qPrintable(message));
        return registered ? 0 : 1;
    }
    if (command == QLatin1String("unregister") && args.size() == 2) {
        QString message;
        const bool removed = UnregisterCourse(args[1], message);
        std::fprintf(removed ? stdout : stderr, "%s\n", qPrintable(message));
        return removed ? 0 : 1;
    }
    // Tab-separated, one course a line, for scripts (machine-courses reads the machine's
    // courses this way to offer them to a user).
    if (command == QLatin1String("courses") && args.size() == 1) {
        for (const RegisteredCourse& course : RegisteredCourses())
            std::printf("%s\t%s\n", qPrintable(course.key), qPrintable(course.directory));
        return 0;
    }
    return usage();
}
