/*
 * Builds a small, complete course on disk for tests. TinyCourseYaml returns the course text.
 * WriteTinyCourse saves that text as course.yaml and writes the help file, learning pages,
 * workbooks, lab files and answer files that the text names into the given directory. LineOf gives
 * the 1-based line number at which a string first appears, for example to find an entry of the
 * YAML. The helpers write and flatSheet make nested files and flat spreadsheet documents.
 */
#include "TinyCourse.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE in this void helper returns only from the helper, so a failed open marks the test
// failed while the caller's later writes still run. A name may hold subfolders, and an existing
// file is truncated and rewritten.
void write(const QString& dir, const QString& name, const QByteArray& content)
{
    const QString path = QDir(dir).filePath(name);
    // Creating the parent first lets nested names such as "labs/one/Data/extra.txt" be written
    // without making their folders separately.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A flat spreadsheet whose cell B7 holds `formula` (none: an empty sheet).
QByteArray flatSheet(const QByteArray& formula)
{
    // With a formula, one row repeated six times fills rows 1–6, and row 7 holds an empty A cell
    // and then B, so the formula lands in B7 with a stored value of 0. With an empty formula there
    // are no rows and the table is empty.
    QByteArray rows;
    if (!formula.isEmpty())
        rows = "<table:table-row table:number-rows-repeated=\"6\"><table:table-cell/></table:table-row>"
               "<table:table-row><table:table-cell/><table:table-cell table:formula=\"" + formula
            + "\" office:value-type=\"float\" office:value=\"0\"/></table:table-row>";
    // The formula is spliced into the attribute exactly as given.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">" + rows
        + "</table:table></office:spreadsheet></office:body></office:document>\n";
}

} // namespace

QString TinyCourseYaml()
{
    return QStringLiteral(R"(course:
  id: TINY
  name: Tiny Course
  version: "2.1"
  context: 10
  workbooks:
    - {id: 1, name: Course notes, file: Notes/notes.html}
student:
  pretest: false
  cleanup-labs: false
  passing-score: 60
platforms:
  - id: 1
    name: Editor
    program: editor
    window-class: editor
    open-keys: "^o,,{V1},~"
    save-keys: "^s"
    quit-keys: "%{F4}"
  - id: 2
    name: Viewer
    program: viewer
    directory: /opt/viewer
    title: Viewer
    special: TaskDir
datafiles:
  - {id: 5, platform: 1, file: a.txt, name: File A}
  - {id: 6, platform: 1, file: b.txt}
cleanup: ["*.bak", "~*"]
goals:
  - id: 1
    name: First goal
    context: 20
    skills:
      - id: 10
        name: Basics
        workbooks:
          - {id: 2, name: Skill card, file: Notes/card.html}
        tasks:
          - id: 100
            name: One
            folder: one
            learning: learn.html
            lab: {platforms: [1], datafiles: [5]}
            answer: {platforms: [1, 2], datafiles: [5, 6]}
            questions:
              - id: 1000
                true-false: Is it?
                answer: false
              - id: 1001
                multiple-choice: Which?
                choices: [a, b, c]
                answer: 3
                annotation: Because.
              - id: 1002
                short-answer: Name it.
                answer: [thing, object]
                initial: the
                name: Naming
            checks:
              - {file: a.txt, contains: a, message: The file keeps its a.}
              - {file: sheet.fods, cell: B7, formula: '=SUM(B2:B6)', message: B7 adds up B2 to B6.}
      - id: 11
        name: More
        prerequisites: [10]
        tasks:
          - {id: 110, name: Two, folder: two}
  - id: 2
    name: Second goal
    skills:
      - id: 20
        name: Later
        prerequisites: [11, 10]
        tasks:
          - {id: 200, name: Three, folder: three}
          - id: 201
            name: Four
            folder: four
            questions:
              - {id: 2010, true-false: "Sure?", answer: yes}
syllabi:
  - name: Short
    objects:
      - skill: 11
      - task: 200
)");
}

void WriteTinyCourse(const QString& dir, const QString& yaml)
{
    write(dir, QStringLiteral("course.yaml"), yaml.toUtf8());
    write(dir, QStringLiteral("help/About.hlp"),
          "<html><body><h1 id=\"10\">Tiny</h1><h2 id=\"20\">First goal</h2></body></html>");
    write(dir, QStringLiteral("labs/one/learn.html"), "<h1>One</h1>");
    write(dir, QStringLiteral("labs/one/a.txt"), "a\n");
    // The lab copy of the sheet is empty, while the answer copy has the formula in B7, matching
    // the course's check on sheet.fods B7.
    write(dir, QStringLiteral("labs/one/sheet.fods"), flatSheet({}));
    write(dir, QStringLiteral("labs/one/Data/extra.txt"), "extra\n");
    write(dir, QStringLiteral("labs/Notes/notes.html"), "<p>notes</p>");
    write(dir, QStringLiteral("labs/Notes/card.html"), "<p>card</p>");
    // Tasks 110, 200 and 201 name these folders, so they exist but stay empty.
    for (const char* folder : {"labs/two", "labs/three", "labs/four"})
        QDir().mkpath(QDir(dir).filePath(QString::fromLatin1(folder)));
    // These two files match datafiles 5 and 6 in task 100's answer links.
    write(dir, QStringLiteral("answers/one/a.txt"), "a solved\n");
    write(dir, QStringLiteral("answers/one/b.txt"), "b solved\n");
    write(dir, QStringLiteral("answers/one/sheet.fods"), flatSheet("of:=SUM([.B2:.B6])"));
}

// Splits on '\n' and tests each line. For "a\nb\nc" and "b", index 1 is the first match, so the
// result is 2.
int LineOf(const QString& text, const QString& needle)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(needle))
            return i + 1;
    }
    // No line is numbered 0, so 0 cannot be confused with a match.
    return 0;
}
