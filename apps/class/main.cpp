// corvantis-class [COURSE_KEY] [--export FILE [--view VIEW] ...]: the class of a course
// registered on this machine (the first registered course when no key is given). With
// --export a view is written to FILE (.csv, .fods or .pdf, by its ending) without a
// window, for a teacher's scripts; the journals that could not be read are listed on
// standard error, and the program ends.

#include "classview/ClassTable.h"
#include "core/Globals.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/classview/ClassWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

// A command-line word and the number it stands for; the tables below map the --view, --level and
// --test values onto ClassWindow views or combo-box positions.
struct Choice {
    const char* name;
    int index;
};
const Choice kViews[] = {{"matrix", ClassWindow::MatrixView},         {"gradebook", ClassWindow::GradebookView},
                         {"gains", ClassWindow::GainsView},           {"items", ClassWindow::ItemsView},
                         {"timeline", ClassWindow::TimelineView},     {"confidence", ClassWindow::ConfidenceView},
                         {"not-read", ClassWindow::UnreadView}};
// These indices go straight to setCurrentIndex on window.Level and window.Test, so their order
// must follow those boxes' items.
const Choice kLevels[] = {{"goals", 0}, {"skills", 1}, {"tasks", 2}};
const Choice kTests[] = {{"post-test", 0}, {"pretest", 1}};

// Joins the names in table order for the help text, e.g. "goals, skills, tasks" for kLevels.
template <size_t N>
QString names(const Choice (&choices)[N])
{
    QStringList list;
    for (const Choice& c : choices)
        list.append(QString::fromLatin1(c.name));
    return list.join(QStringLiteral(", "));
}

// An exact, case-sensitive match, so "skills" gives 1 while "Skills" gives -1, which main turns
// into a usage error.
template <size_t N>
int indexOf(const Choice (&choices)[N], const QString& name)
{
    for (const Choice& c : choices) {
        if (name == QLatin1String(c.name))
            return c.index;
    }
    return -1;
}

// The defaults mirror the options' defaults (matrix, goals, post-test), though main sets every
// field from the parser.
struct ExportRequest {
    QString file;
    int view = ClassWindow::MatrixView;
    int level = 0;
    int test = 0;
    QString student;
};

// Opens the course in a window that is never shown, lists the unread journals on stderr, sets the
// level, test and student controls, switches to the requested view and exports it. Returns 0, or 1
// after printing why.
int exportClass(const QString& courseId, const ExportRequest& request)
{
    ClassWindow window;
    if (!window.OpenCourse(courseId)) {
        std::fprintf(stderr, "corvantis-class: %s\n", qPrintable(window.Status->text()));
        return 1;
    }
    // The not-read view is shown first only so its rows can be printed as the journals left out;
    // the requested view replaces it below.
    window.ShowView(ClassWindow::UnreadView);
    for (const QVariantList& row : window.CurrentTable().rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(ClassTable::cellText(cell));
        std::fprintf(stderr, "corvantis-class: left out: %s\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
    // No bound check is needed: level and test come from indexOf and are positions within the
    // tables.
    window.Level->setCurrentIndex(request.level);
    window.Test->setCurrentIndex(request.test);
    if (!request.student.isEmpty()) {
        // The student is found by the combo box's item data, the student ID, not by its displayed
        // text.
        const int student = window.Student->findData(request.student);
        if (student < 0) {
            std::fprintf(stderr, "corvantis-class: no student %s in the class of %s\n", qPrintable(request.student),
                         qPrintable(courseId));
            return 1;
        }
        window.Student->setCurrentIndex(student);
    }
    window.ShowView(ClassWindow::View(request.view));
    QString reason;
    // The format is the file ending in lower case, so "Class.PDF" gives "pdf"; whatever ExportTo
    // rejects comes back in reason and ends the run with 1.
    if (!window.ExportTo(QFileInfo(request.file).suffix().toLower(), request.file, reason)) {
        std::fprintf(stderr, "corvantis-class: %s\n", qPrintable(reason));
        return 1;
    }
    std::printf("wrote the class of %s to %s\n", qPrintable(courseId), qPrintable(request.file));
    return 0;
}

} // namespace

// Exits with 0 on success or --help, 1 when globals, the course or the export fail, and 2 on a
// usage error.
int main(int argc, char** argv)
{
    // The command line is read before any window system is asked for, so that --help
    // and a mistyped option answer on a machine without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The class of a course registered on this machine: its matrix, gains, item "
                                                    "analysis, timelines and confidence, in a window or written to a file."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption exportTo(QStringLiteral("export"),
                                      QStringLiteral("Write the view to FILE (.csv, .fods or .pdf) without a window."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("The view to write: %1 (matrix).").arg(names(kViews)),
                                  QStringLiteral("VIEW"), QStringLiteral("matrix"));
    const QCommandLineOption level(QStringLiteral("level"),
                                   QStringLiteral("The matrix's and gradebook's level: %1 (goals).").arg(names(kLevels)),
                                   QStringLiteral("LEVEL"), QStringLiteral("goals"));
    const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("The item analysis's test: %1 (post-test).").arg(names(kTests)),
                                  QStringLiteral("TEST"), QStringLiteral("post-test"));
    const QCommandLineOption student(QStringLiteral("student"), QStringLiteral("The timeline's student, by student ID."),
                                     QStringLiteral("ID"));
    parser.addOptions({help, exportTo, view, level, test, student});
    parser.addPositionalArgument(QStringLiteral("COURSE_KEY"), QStringLiteral("The course's key (the first registered course "
                                                                              "when none is given)."),
                                 QStringLiteral("[COURSE_KEY]"));
    // Prints the error, then the help with its usage line's program name replaced by
    // corvantis-class, since argv[0] may be any path; returns 2.
    const auto usage = [&](const QString& error) {
        std::fprintf(stderr, "corvantis-class: %s\n%s", qPrintable(error),
                     qPrintable(parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                                          QStringLiteral("Usage: corvantis-class"))));
        return 2;
    };
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // --help writes that same help to standard output and ends with 0.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                                        QStringLiteral("Usage: corvantis-class"))),
                   stdout);
        return 0;
    }
    ExportRequest request;
    request.file = parser.value(exportTo);
    // Each of these options has a default, so value() is never empty; only a misspelt value gives
    // -1.
    request.view = indexOf(kViews, parser.value(view));
    request.level = indexOf(kLevels, parser.value(level));
    request.test = indexOf(kTests, parser.value(test));
    request.student = parser.value(student);
    if (request.view < 0 || request.level < 0 || request.test < 0)
        return usage(QStringLiteral("unknown --view, --level or --test value"));
    if (parser.positionalArguments().size() > 1)
        return usage(QStringLiteral("one course key at most"));

    // Written to a file, the class needs no display.
    if (!request.file.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created only after parsing and after QT_QPA_PLATFORM may have been set to offscreen, which
    // must be in place before the application starts.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvantis-class"));
    // Without a window nobody answers a question: each takes its default answer.
    QtScreen screen;
    if (request.file.isEmpty())
        UtilsSetScreen(&screen);
    // Global setup must succeed before the registry or a course is read; its failure ends with 1.
    if (!UtilsInitGlobals())
        return 1;
    QString courseId = parser.positionalArguments().value(0);
    // With no positional argument the key is empty and falls back to registry entry 1.
    if (courseId.isEmpty())
        courseId = Registry().GetCourseID(1);
    if (!request.file.isEmpty())
        return exportClass(courseId, request);

    ClassWindow window;
    window.show();
    // Read once the window is up, so that the reading shows its progress in it.
    QTimer::singleShot(0, &window, [&] { window.OpenCourse(courseId); });
    return app.exec();
}
