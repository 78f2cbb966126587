/*
 * Checks that loading a course source reports each authoring fault as a diagnostic pointing at the
 * course file and the line that caused it, and reports nothing when the course is sound. Each case
 * starts from the tiny course text and uses `tinyWith` to replace the first occurrence of one
 * snippet. It then writes the result into a temporary folder and loads it through `checkSource`,
 * which also demands that a course comes back exactly when no diagnostic does. Two gtest tables
 * drive most cases: `kBrokenCourses` holds semantic faults, matched by a file:line prefix and a
 * message fragment, and `kSyntaxErrors` holds YAML mistakes, which must also carry the column and
 * the offending line. The remaining tests cover question naming, the allowUnchecked option,
 * relative course folders and the order in which diagnostics are reported.
 */
#include "TinyCourse.h"

#include "CourseLoad.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Loads the course in `dir` and returns whatever it reported. The EXPECT ties success to silence,
// so a loader that returns a course alongside errors, or fails without saying why, also fails the
// calling test. `options` is default-constructed, so callers name only the flags they change.
Diagnostics checkSource(const QString& dir, CourseLoadOptions options = {})
{
    Diagnostics diagnostics;
    const std::optional<CourseSource> course = LoadCourseSource(dir, options, diagnostics);
    EXPECT_EQ(course.has_value(), diagnostics.isEmpty());
    return diagnostics;
}

// The tiny course with the first `from` replaced by `to`.
QString tinyWith(const char* from, const char* to)
{
    QString yaml = TinyCourseYaml();
    const int at = int(yaml.indexOf(QString::fromUtf8(from)));
    // A `from` that is missing from the tiny course fails the test and names the snippet, and the
    // text is then returned unchanged. This way a stale table entry cannot silently test the
    // unbroken course instead.
    EXPECT_GE(at, 0) << from;
    if (at >= 0)
        yaml.replace(at, int(qstrlen(from)), QString::fromUtf8(to));
    return yaml;
}

// Folds the diagnostics into one newline-separated string, so an assertion can compare it with an
// empty QString and still print every report when it fails.
QString joined(const Diagnostics& diagnostics)
{
    QStringList texts;
    for (const Diagnostic& d : diagnostics)
        texts.append(d.text());
    return texts.join(QLatin1Char('\n'));
}

// Both courses must load with no diagnostics at all. The sample course is read straight from the
// source tree, so a change to it that the checker rejects fails here.
TEST(CourseCheck, TheTinyCourseAndTheSampleCourseHaveNoErrors)
{
    TempDir dir;
    WriteTinyCourse(dir.path(), TinyCourseYaml());
    EXPECT_EQ(joined(checkSource(dir.path())), QString());
    EXPECT_EQ(joined(checkSource(QStringLiteral(CORVANTIS_SOURCE_DIR "/courses/office-basics"))), QString());
}

// Only its author names a question: one without a name has none rather than its task's,
// which would make every question of the task read the same.
TEST(CourseCheck, AQuestionIsNamedOnlyByItsAuthor)
{
    TempDir dir;
    WriteTinyCourse(dir.path(), TinyCourseYaml());
    Diagnostics diagnostics;
    const std::optional<CourseSource> course = LoadCourseSource(dir.path(), {}, diagnostics);
    ASSERT_TRUE(course) << joined(diagnostics).toStdString();
    QStringList names;
    // Walks to the first task of the first skill of the first goal. The expected list shows that
    // this task holds three questions, and only the third has a name of its own.
    for (const QuestionSource& question : course->goals[0].skills[0].tasks[0].questions)
        names.append(question.name);
    EXPECT_EQ(names, QStringList({QString(), QString(), QStringLiteral("Naming")}));
}

// One fault written into the tiny course; the report must name the course file, the
// line that holds `lineOf` in the broken text, and say what is wrong; `alone`: and
// nothing else, since the one cause must not be reported twice.
struct BrokenCourse {
    const char* name;
    // Only the first occurrence of `from` is replaced by `to`, and an empty `to` deletes that
    // text, often a whole line including its newline.
    const char* from;
    const char* to;
    // `lineOf` is searched in the broken text, not the original, so it may name text that `to`
    // introduced. When `to` deletes a line, `lineOf` names the neighbouring line the loader is
    // expected to blame instead, as `- id: 1002` does for MissingShortAnswer.
    const char* lineOf;
    // A fragment that must appear in the diagnostic's message, so it need not be the whole text.
    const char* message;
    bool alone = false;
};

// Each entry becomes one instance of PointAtTheLine, named after `name`. For example,
// AnswerPastTheChoices turns `answer: 3` into `answer: 4`, and some report must then start with
// the course file and the number of the line holding `answer: 4`, and must say that 4 lies outside
// choices 1 to 3. Entries without `alone` only require their report to be among the diagnostics.
const BrokenCourse kBrokenCourses[] = {
    {"UnknownPlatformInALink", "answer: {platforms: [1, 2]", "answer: {platforms: [1, 9]", "answer: {platforms: [1, 9]",
     "task 100: unknown platform 9 in its answer links"},
    {"UnknownDatafileInALink", "lab: {platforms: [1], datafiles: [5]}", "lab: {platforms: [1], datafiles: [7]}",
     "datafiles: [7]", "task 100: unknown datafile 7 in its lab links"},
    {"DatafileWhosePlatformTheTaskDoesNotLaunch", "lab: {platforms: [1], datafiles: [5]}", "lab: {platforms: [2], datafiles: [5]}",
     "lab: {platforms: [2]", "datafile 5 belongs to platform 1, which its lab does not launch"},
    {"DuplicateTaskId", "{id: 200, name: Three", "{id: 110, name: Three", "name: Three",
     "duplicate task ID 110 (first used on line"},
    {"DuplicateQuestionAcrossTasks", "{id: 2010, true-false", "{id: 1001, true-false", "id: 1001, true-false",
     "duplicate question ID 1001"},
    {"IdOfTwoToTheTwentieth", "id: 20\n        name: Later", "id: 1048576\n        name: Later", "id: 1048576",
     "skill ID 1048576 is out of range (1 to 1048575)"},
    {"MissingTaskFolder", "folder: three", "folder: missing", "folder: missing", "task 200: its folder labs/missing is missing"},
    {"LearningFileWithoutAFolder", "            folder: one\n", "", "learning: learn.html", "a learning file lies in the task's folder"},
    {"DatafileWithoutAFolder", "            folder: one\n", "", "lab: {platforms: [1]", "datafile 5 needs the task's folder"},
    {"MissingLearningFile", "learning: learn.html", "learning: lesson.html", "learning: lesson.html",
     "its learning file labs/one/lesson.html is missing"},
    {"MissingDatafileMaster", "file: b.txt", "file: c.txt", "answer: {platforms", "datafile 6 is missing: answers/one/c.txt"},
    {"SevenChoices", "choices: [a, b, c]", "choices: [a, b, c, d, e, f, g]", "id: 1001", "question 1001 has 7 choices"},
    {"OneChoice", "choices: [a, b, c]", "choices: [a]", "id: 1001", "question 1001 has 1 choices"},
    {"AnswerPastTheChoices", "answer: 3", "answer: 4", "answer: 4", "question 1001: answer 4 is not one of its choices (1 to 3)"},
    {"AnswerZero", "answer: 3", "answer: 0", "answer: 0", "answer 0 is not one of its choices"},
    {"TrueFalseAnsweredWithANumber", "answer: false", "answer: 2", "answer: 2", "true-false question is true or false"},
    {"EmptyShortAnswer", "answer: [thing, object]", "answer: \"  \"", "answer: \"  \"", "a short answer must not be empty", true},
    {"EmptyAlternative", "answer: [thing, object]", "answer: [thing, \"\"]", "answer: [thing", "a short answer must not be empty", true},
    {"MissingShortAnswer", "                answer: [thing, object]\n", "", "- id: 1002", "question 1002 needs an answer", true},
    {"MissingChoiceAnswer", "                answer: 3\n", "", "- id: 1001", "question 1001 needs an answer", true},
    {"ChoiceAnsweredWithAWord", "answer: 3", "answer: c", "answer: c", "the position of the right choice", true},
    {"AlternativesToATrueFalseQuestion", "answer: false", "answer: [false, no]", "answer: [false, no]",
     "only a short-answer question accepts a list of answers", true},
    {"DatafileOfAnUnknownPlatform", "{id: 5, platform: 1,", "{id: 5, platform: 3,", "{id: 5, platform: 3,",
     "datafile 5 names unknown platform 3", true},
    {"KeyWrittenTwice", "            learning: learn.html\n", "            learning: learn.html\n            learning: other.html\n",
     "learning: other.html", "\"learning\" is written twice here (first on line", true},
    // The checks tried on the solution and on the untouched lab.
    {"CheckTheSolutionFails", "contains: a, message: The file keeps its a.", "contains: butter, message: The file keeps its a.",
     "contains: butter", "task 100: this check fails on the solution answers/one/a.txt, so no student can pass it: \"The file "
     "keeps its a.\"", true},
    {"CheckOnAFileTheSolutionLeavesAsItWas", "file: a.txt, contains: a,", "file: learn.html, contains: Two,", "learn.html, contains",
     "fails on the solution (labs/one/learn.html, which answers/one does not replace)", true},
    {"LabDoneByDoingNothing", "              - {file: sheet.fods, cell: B7, formula: '=SUM(B2:B6)', message: B7 adds up B2 to B6.}\n",
     "", "- id: 100", "task 100: its check passes on the untouched lab files in labs/one, so the lab is done by doing nothing", true},
    {"KeyNameUnknown", "save-keys: \"^s\"", "save-keys: \"^{BOGUS}\"", "save-keys", "SaveKeys of platform \"Editor\": \"^{BOGUS}\" does not parse"},
    {"KeyGroupUnclosed", "quit-keys: \"%{F4}\"", "quit-keys: \"%(ab\"", "quit-keys", "QuitKeys of platform \"Editor\": \"%(ab\" does not parse"},
    {"ValueZero", "open-keys: \"^o,,{V1},~\"", "open-keys: \"^o,{V0},~\"", "open-keys", "\"{V0}\" is not a value such as {V1}"},
    {"ValueOutsideOpenKeys", "save-keys: \"^s\"", "save-keys: \"^s,{V1}\"", "save-keys", "only OpenKeys is given a value"},
    {"UnknownSpecial", "special: TaskDir", "special: TaskDir, Sideways", "special:", "unknown special instruction \"Sideways\""},
    {"PrerequisiteCycle", "name: Basics\n", "name: Basics\n        prerequisites: [20]\n", "- id: 10",
     "prerequisite cycle: skills 10 -> 20 -> 11 -> 10"},
    {"OwnPrerequisite", "prerequisites: [10]\n", "prerequisites: [11]\n", "prerequisites: [11]", "skill 11 names itself"},
    {"UnknownPrerequisite", "prerequisites: [11, 10]", "prerequisites: [11, 12]", "prerequisites: [11, 12]",
     "skill 20: unknown prerequisite skill 12"},
    {"UnknownSyllabusObject", "- task: 200", "- task: 299", "- task: 299", "syllabus \"Short\" names unknown task 299"},
    {"MissingHelpTopic", "context: 20", "context: 29", "context: 29", "help topic 29 is not in help/About.hlp"},
    {"MissingWorkbookFile", "file: Notes/card.html", "file: Notes/gone.html", "Notes/gone.html", "workbook 2: labs/Notes/gone.html is missing"},
    {"MisspeltKey", "learning: learn.html", "lerning: learn.html", "lerning", "unknown key \"lerning\""},
    {"MissingName", "{id: 110, name: Two, folder: two}", "{id: 110, folder: two}", "{id: 110, folder: two}", "missing \"name\""},
    {"IdThatIsNoNumber", "{id: 200, name: Three", "{id: two hundred, name: Three", "id: two hundred", "\"id\" must be a whole number"},
    {"TwoKindsOfQuestion", "short-answer: Name it.", "short-answer: Name it.\n                true-false: Or not?", "Or not?",
     "a question has one kind"},
    {"TooLongName", "name: Tiny Course", "name: TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT",
     "id: TINY", "Course Name is 102 characters long; at most 100 fit"},
    {"UnknownCheckFile", "file: a.txt, contains", "file: z.txt, contains", "file: z.txt", "task 100: unknown file z.txt"},
    {"CheckOnAFileOfTheWrongKind", "file: a.txt, contains: a", "file: a.txt, cell: B7, value: a", "cell: B7, value: a",
     "a.txt is a text file; this check is for a spreadsheet file"},
    {"BadCellReference", "cell: B7,", "cell: 7B,", "cell: 7B", "task 100: bad cell reference \"7B\""},
    {"BadFormula", "'=SUM(B2:B6)'", "'=SUM(B2:B6'", "=SUM(B2:B6'", "the formula's parentheses do not pair up"},
    {"BadRegularExpression", "contains: a,", "matches: \"a(\",", "matches:", "bad regular expression \"a(\""},
    {"CheckOfTwoThings", "contains: a,", "contains: a, matches: b,", "matches: b", "a check finds one thing; this one has contains, matches"},
    {"CheckWithoutMessage", ", message: The file keeps its a.}", "}", "file: a.txt, contains", "missing \"message\""},
    {"UnknownChecksSetting", "  version: \"2.1\"", "  version: \"2.1\"\n  checks: sometimes", "checks: sometimes",
     "\"checks\" is required or advisory"},
};

// Prints only the case name, so a failing instance shows that name rather than gtest's byte dump
// of a struct full of pointers.
void PrintTo(const BrokenCourse& c, std::ostream* os)
{
    *os << c.name;
}

// Value-parameterised fixture: each BrokenCourse entry is run as one test.
class CourseCheckErrors : public ::testing::TestWithParam<BrokenCourse> {};

TEST_P(CourseCheckErrors, PointAtTheLine)
{
    const BrokenCourse& c = GetParam();
    const QString yaml = tinyWith(c.from, c.to);
    TempDir dir;
    WriteTinyCourse(dir.path(), yaml);
    // The line is searched in the broken yaml because edits that insert or delete lines shift
    // every line below them. A non-positive result stops the case before it can make a misleading
    // comparison.
    const int line = LineOf(yaml, QString::fromUtf8(c.lineOf));
    ASSERT_GT(line, 0) << c.lineOf;
    // The expected prefix is the course file, a colon, the line and ": ", such as
    // `.../course.yaml:12: `. Because the prefix ends right after the line, these semantic
    // diagnostics must print no column in their text, unlike the syntax errors below.
    const QString expected = QStringLiteral("%1:%2: ").arg(dir.file(QStringLiteral("course.yaml"))).arg(line);

    const Diagnostics diagnostics = checkSource(dir.path());
    // A single diagnostic must carry both the location prefix and the message fragment, so the
    // right message on the wrong line does not count.
    const bool found = std::any_of(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) {
        return d.text().startsWith(expected) && d.message.contains(QString::fromUtf8(c.message));
    });
    EXPECT_TRUE(found) << "expected " << expected.toStdString() << "... " << c.message << "\ngot:\n" << joined(diagnostics).toStdString();
    // For `alone` cases a second diagnostic would mean the one cause was reported twice.
    if (c.alone) {
        EXPECT_EQ(diagnostics.size(), 1) << joined(diagnostics).toStdString();
    }
}

// The fourth argument names each instance after its entry, so runs appear as
// Table/CourseCheckErrors.PointAtTheLine/<name>. gtest requires these names to be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CourseCheckErrors, ::testing::ValuesIn(kBrokenCourses),
                         [](const ::testing::TestParamInfo<BrokenCourse>& info) { return std::string(info.param.name); });

// A lab that knowingly passes untouched is let through on request; a check its own
// solution fails never is.
TEST(CourseCheck, AllowUncheckedLetsOnlyTheUntouchedLabThrough)
{
    // Deleting the sheet check leaves task 100 with only a check that passes on the untouched lab,
    // the same edit that LabDoneByDoingNothing reports as an error. With allowUnchecked set it
    // must produce no diagnostic at all.
    const char* sheetCheck = "              - {file: sheet.fods, cell: B7, formula: '=SUM(B2:B6)', message: B7 adds up B2 to B6.}\n";
    TempDir dir;
    WriteTinyCourse(dir.path(), tinyWith(sheetCheck, ""));
    EXPECT_EQ(joined(checkSource(dir.path(), {.allowUnchecked = true})), QString());

    // Narrowing the formula to B2:B5 makes the check fail on the solution. The same folder is
    // rewritten, and allowUnchecked must still leave this as the one diagnostic.
    WriteTinyCourse(dir.path(), tinyWith("formula: '=SUM(B2:B6)'", "formula: '=SUM(B2:B5)'"));
    const Diagnostics diagnostics = checkSource(dir.path(), {.allowUnchecked = true});
    ASSERT_EQ(diagnostics.size(), 1) << joined(diagnostics).toStdString();
    EXPECT_TRUE(diagnostics[0].message.contains(QStringLiteral("fails on the solution answers/one/sheet.fods")))
        << joined(diagnostics).toStdString();
}

// The author names the course's folder as it suits the shell: the files in a message are
// named from that folder all the same.
TEST(CourseCheck, ASolutionIsNamedFromTheCoursesFolderGivenRelatively)
{
    TempDir dir;
    // The course goes into a subfolder so that it can be named relatively as `tiny` once the
    // working directory is the temporary folder.
    WriteTinyCourse(dir.file(QStringLiteral("tiny")), tinyWith("formula: '=SUM(B2:B6)'", "formula: '=SUM(B2:B5)'"));
    const QString saved = QDir::currentPath();
    // The working directory is process-wide, so it is restored straight after loading, before any
    // ASSERT can return early. Otherwise later tests would run from a folder that TempDir deletes.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const Diagnostics diagnostics = checkSource(QStringLiteral("tiny"));
    QDir::setCurrent(saved);
    ASSERT_EQ(diagnostics.size(), 1) << joined(diagnostics).toStdString();
    // The diagnostic's file keeps the relative form it was given, joined to course.yaml. The
    // trailing comma in the expected message makes sure the solution path is named from the course
    // folder, with no working-directory prefix before it and nothing appended after it.
    EXPECT_EQ(diagnostics[0].file, QStringLiteral("tiny/course.yaml"));
    EXPECT_TRUE(diagnostics[0].message.contains(QStringLiteral("fails on the solution answers/one/sheet.fods,")))
        << joined(diagnostics).toStdString();
}

// Errors found in one order (the tree, then the prerequisites, then the help topics)
// are read in the order of the file.
TEST(CourseCheck, ErrorsComeInTheOrderOfTheirLines)
{
    // The assertions expect the help line first, then the prerequisites, then the duplicate task,
    // so in the tiny course `context: 10` must sit above the prerequisites, and those above task
    // 201. Sorting by line is what turns the order of the check passes into file order.
    QString yaml = TinyCourseYaml();
    yaml.replace(QStringLiteral("context: 10"), QStringLiteral("context: 19"));                          // help, checked last
    yaml.replace(QStringLiteral("prerequisites: [11, 10]"), QStringLiteral("prerequisites: [11, 12]")); // prerequisites
    // QString::replace changes every occurrence, unlike tinyWith. The leading spaces and the
    // newline restrict this edit to the line that declares task 201 and keep it away from longer
    // ids such as 2010. The edit turns task 201 into a second task 200.
    yaml.replace(QStringLiteral("          - id: 201\n"), QStringLiteral("          - id: 200\n"));    // the tree
    TempDir dir;
    WriteTinyCourse(dir.path(), yaml);
    const Diagnostics diagnostics = checkSource(dir.path());
    ASSERT_EQ(diagnostics.size(), 3) << joined(diagnostics).toStdString();
    EXPECT_EQ(diagnostics[0].line, LineOf(yaml, QStringLiteral("context: 19")));
    EXPECT_EQ(diagnostics[1].line, LineOf(yaml, QStringLiteral("prerequisites: [11, 12]")));
    EXPECT_EQ(diagnostics[2].line, LineOf(yaml, QStringLiteral("- id: 200")));
}

// A mistake in the file's syntax, told in the author's words at the line of its cause,
// with the column and the line as written.
struct SyntaxError {
    const char* name;
    const char* from;
    const char* to;
    const char* lineOf;
    // The expected column counts from 1, so ` bad: indent` is reported at column 2. A value of 0
    // means the case demands only some positive column.
    int column;
    const char* message;
};

// Every case must produce exactly one diagnostic, and it must sit at the line holding `lineOf`.
// For example, UnclosedList cuts `[a, b, c]` short, and the report must stand on that same line at
// column 26 and explain that the list is not closed.
const SyntaxError kSyntaxErrors[] = {
    {"KeyIndentedLess", "  version: \"2.1\"", "  version: \"2.1\"\n bad: indent", " bad: indent", 2,
     "this line is indented differently from the line above it"},
    {"KeyIndentedMore", "  version: \"2.1\"", "  version: \"2.1\"\n    bad: indent", "    bad: indent", 5,
     "this line is indented differently from the line above it"},
    {"ColonInAValue", "name: Tiny Course", "name: Tiny: Course", "name: Tiny: Course", 0, "a second \": \" on this line"},
    {"UnclosedList", "choices: [a, b, c]", "choices: [a, b, c", "choices: [a, b, c", 26,
     "the list opened with \"[\" on this line is not closed with \"]\""},
    {"UnclosedMapping", "{id: 110, name: Two, folder: two}", "{id: 110, name: Two, folder: two", "{id: 110, name: Two", 13,
     "the mapping opened with \"{\" on this line is not closed with \"}\""},
    {"TabIndentation", "  version: \"2.1\"", "\tversion: \"2.1\"", "version: \"2.1\"", 1, "indented with a tab"},
    {"BackslashInDoubleQuotes", "name: Tiny Course", "name: \"C:\\Tiny\"", "C:\\Tiny", 0,
     "\"\\T\" is no escape that a text in double quotes knows"},
    {"QuoteInsideSingleQuotes", "name: Tiny Course", "name: 'Tiny's Course'", "Tiny's Course", 0,
     "a quote inside a text in single quotes is written twice"},
};

// As for BrokenCourse, instances print by name only.
void PrintTo(const SyntaxError& c, std::ostream* os)
{
    *os << c.name;
}

class CourseSyntaxErrors : public ::testing::TestWithParam<SyntaxError> {};

TEST_P(CourseSyntaxErrors, AreToldInPlainWords)
{
    const SyntaxError& c = GetParam();
    const QString yaml = tinyWith(c.from, c.to);
    TempDir dir;
    WriteTinyCourse(dir.path(), yaml);
    const int line = LineOf(yaml, QString::fromUtf8(c.lineOf));
    ASSERT_GT(line, 0) << c.lineOf;
    const Diagnostics diagnostics = checkSource(dir.path());
    ASSERT_EQ(diagnostics.size(), 1) << joined(diagnostics).toStdString();
    const Diagnostic& d = diagnostics[0];
    EXPECT_EQ(d.line, line) << d.text().toStdString();
    if (c.column > 0) {
        EXPECT_EQ(d.column, c.column) << d.text().toStdString();
    } else {
        EXPECT_GT(d.column, 0) << d.text().toStdString();
    }
    EXPECT_TRUE(d.message.contains(QString::fromUtf8(c.message))) << d.text().toStdString();
    // `source` must be the offending line exactly as written, tabs and quotes included. The split
    // list is indexed from 0 while `line` counts from 1, hence `line - 1`.
    EXPECT_EQ(d.source, yaml.split(QLatin1Char('\n'))[line - 1]);
    // Unlike the semantic reports, a syntax report's text starts with file, line and column, and
    // it ends with `| ` followed by the source line. This lets a reader see the offending line
    // under the message.
    EXPECT_TRUE(d.text().startsWith(QStringLiteral("%1:%2:%3: ").arg(dir.file(QStringLiteral("course.yaml"))).arg(line).arg(d.column)));
    EXPECT_TRUE(d.text().endsWith(QStringLiteral("| ") + d.source)) << d.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CourseSyntaxErrors, ::testing::ValuesIn(kSyntaxErrors),
                         [](const ::testing::TestParamInfo<SyntaxError>& info) { return std::string(info.param.name); });

} // namespace
