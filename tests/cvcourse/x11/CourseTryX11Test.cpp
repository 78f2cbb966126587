// Runs under Xvfb with a window manager: `cvcourse try` as an author runs it, with the
// real editor. The test plays the author: types into the lab's window, saves, closes.
#include "support/Eventually.h"
#include "support/StartedPrograms.h"
#include "support/TempDir.h"

#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const char* const kNotesCourse = R"(course:
  id: NOTES
  name: Taking Notes
  context: 1
platforms:
  - id: 1
    name: Mousepad
    program: mousepad
    window-class: mousepad
    open-keys: "^o,,,^l,{V1},~"
    save-keys: "^s"
    quit-keys: "^q"
datafiles:
  - {id: 1, platform: 1, file: note.txt, name: A note}
goals:
  - id: 1
    name: Writing
    skills:
      - id: 1
        name: Typing
        tasks:
          - id: 7
            name: Write a first note
            folder: first-note
            lab: {platforms: [1], datafiles: [1]}
            answer: {platforms: [1], datafiles: [1]}
            checks:
              - file: note.txt
                line: 2
                equals: Buy milk
                message: The second line should read "Buy milk".
              - file: note.txt
                contains: eggs
                message: The note should mention eggs.
)";

// The author runs `cvcourse try` on task 7 and adds "Buy milk" as the second line. The note never
// mentions eggs, so one check passes and one fails.
TEST(CourseTryX11, TheAuthorsWorkInTheRealEditorIsCheckedWhenItCloses)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty()) << "mousepad is not installed";
    TempDir dir;
    dir.write(QStringLiteral("course/course.yaml"), kNotesCourse);
    dir.write(QStringLiteral("course/help/About.hlp"), "<h1 id=\"1\">Notes</h1>");
    dir.write(QStringLiteral("course/labs/first-note/note.txt"), "Shopping\n");
    dir.write(QStringLiteral("course/answers/first-note/note.txt"), "Shopping\nBuy milk\nand eggs\n");

    QProcess author;
    author.start(QStringLiteral(CVCOURSE_PROGRAM), {QStringLiteral("try"), dir.file(QStringLiteral("course")), QStringLiteral("7")});
    ASSERT_TRUE(author.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(eventually(
        [&] {
            out += author.readAllStandardOutput();
            return out.contains("started on the lab files");
        },
        30000))
        << out.constData() << author.readAllStandardError().constData();
    EXPECT_TRUE(out.contains("task 7 \"Write a first note\": Mousepad started")) << out.constData();

    // The lab's copy is open in the editor, as the workshop opens it for a student.
    WindowHandle editor = 0;
    ASSERT_TRUE(eventually(
        [&] {
            // Each mousepad window is scanned, and the last one whose title holds note.txt is
            // kept.
            for (WindowHandle w : UtilsFindWindows(QStringLiteral("mousepad"), QString())) {
                if (UtilsDesktop().windowTitle(w).contains(QStringLiteral("note.txt")))
                    editor = w;
            }
            return editor != 0;
        },
        15000));
    const qint64 pid = UtilsDesktop().processId(editor);
    // Ctrl+End goes past the newline at the end of "Shopping\n", so the typed text and Enter give
    // "Shopping\nBuy milk\n".
    ASSERT_TRUE(UtilsSendKeys(pid, editor, QStringLiteral("Mousepad"), QStringLiteral("^{END}Buy milk~,^s,,^q"), true, {}));

    // It may have ended already, while the keys were typed.
    ASSERT_TRUE(author.state() == QProcess::NotRunning || author.waitForFinished(60000)) << "still waiting for the editor to close";
    ASSERT_EQ(author.exitStatus(), QProcess::NormalExit);
    out += author.readAllStandardOutput();
    const QByteArray err = author.readAllStandardError();
    const QString yaml = QString::fromUtf8(kNotesCourse);
    const int first = int(yaml.left(yaml.indexOf(QStringLiteral("line: 2"))).count(QLatin1Char('\n')));     // the line of "- file:"
    const int second = int(yaml.left(yaml.indexOf(QStringLiteral("contains: eggs"))).count(QLatin1Char('\n')));
    const QByteArray file = dir.file(QStringLiteral("course/course.yaml")).toUtf8();
    EXPECT_TRUE(out.contains(file + ":" + QByteArray::number(first) + ": passed\n")) << out.constData() << err.constData();
    EXPECT_TRUE(out.contains(file + ":" + QByteArray::number(second) + ": failed: The note should mention eggs.\n"))
        << out.constData() << err.constData();
    EXPECT_TRUE(out.contains("1 of 2 checks passed")) << out.constData();
    // One failed check makes `try` end with exit code 1.
    EXPECT_EQ(author.exitCode(), 1);
    // The editor worked on a copy, so the master lab file still holds only "Shopping\n".
    EXPECT_EQ(readFile(dir.file(QStringLiteral("course/labs/first-note/note.txt"))), QByteArray("Shopping\n")) << "the master copy is untouched";
    EXPECT_TRUE(everyStartedProgramEnds());
}

} // namespace
