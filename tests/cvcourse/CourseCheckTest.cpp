#include "TinyCourse.h"

#include "CourseChecker.h"
#include "CourseReader.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

Diagnostics checkSource(const QString& dir)
{
    Diagnostics diagnostics;
    const QString file = QDir(dir).filePath(QStringLiteral("course.yaml"));
    if (const std::optional<CourseSource> course = ReadCourseFile(file, diagnostics))
        CheckCourse(*course, dir, file, diagnostics);
    return diagnostics;
}

QString joined(const Diagnostics& diagnostics)
{
    QStringList texts;
    for (const Diagnostic& d : diagnostics)
        texts.append(d.text());
    return texts.join(QLatin1Char('\n'));
}

TEST(CourseCheck, TheTinyCourseAndTheSampleCourseHaveNoErrors)
{
    TempDir dir;
    WriteTinyCourse(dir.path(), TinyCourseYaml());
    EXPECT_EQ(joined(checkSource(dir.path())), QString());
    EXPECT_EQ(joined(checkSource(QStringLiteral(CORVANTIS_SOURCE_DIR "/courses/office-basics"))), QString());
}

// One fault written into the tiny course; the report must name the course file, the
// line that holds `lineOf` in the broken text, and say what is wrong.
struct BrokenCourse {
    const char* name;
    const char* from;
    const char* to;
    const char* lineOf;
    const char* message;
};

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
    {"EmptyShortAnswer", "answer: thing", "answer: \"  \"", "answer: \"  \"", "a short answer must not be empty"},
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
    {"BrokenIndentation", "  version: \"2.1\"", "  version: \"2.1\"\n bad: indent", "bad: indent", "end of map not found"},
};

void PrintTo(const BrokenCourse& c, std::ostream* os)
{
    *os << c.name;
}

class CourseCheckErrors : public ::testing::TestWithParam<BrokenCourse> {};

TEST_P(CourseCheckErrors, PointAtTheLine)
{
    const BrokenCourse& c = GetParam();
    QString yaml = TinyCourseYaml();
    ASSERT_TRUE(yaml.contains(QString::fromUtf8(c.from))) << c.from;
    yaml.replace(yaml.indexOf(QString::fromUtf8(c.from)), int(qstrlen(c.from)), QString::fromUtf8(c.to));
    TempDir dir;
    WriteTinyCourse(dir.path(), yaml);
    const int line = LineOf(yaml, QString::fromUtf8(c.lineOf));
    ASSERT_GT(line, 0) << c.lineOf;
    const QString expected = QStringLiteral("%1:%2: ").arg(dir.file(QStringLiteral("course.yaml"))).arg(line);

    const Diagnostics diagnostics = checkSource(dir.path());
    const bool found = std::any_of(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) {
        return d.text().startsWith(expected) && d.message.contains(QString::fromUtf8(c.message));
    });
    EXPECT_TRUE(found) << "expected " << expected.toStdString() << "... " << c.message << "\ngot:\n" << joined(diagnostics).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CourseCheckErrors, ::testing::ValuesIn(kBrokenCourses),
                         [](const ::testing::TestParamInfo<BrokenCourse>& info) { return std::string(info.param.name); });

} // namespace
