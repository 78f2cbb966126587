/*
 * Turns a course file's YAML text into a CourseSource and records every problem as a Diagnostic
 * with the file and a 1-based line. ReadCourseText parses with yaml-cpp. A parse exception becomes
 * one diagnostic through syntaxError, which looks at the raw lines (tabs, unclosed brackets,
 * indentation, quotes) to point at the cause. A parsed tree goes to Reader, which walks course,
 * student, platforms, datafiles, cleanup, goals with their skills, tasks, questions and checks,
 * and syllabi. Its helpers report a wrong shape and return a fallback so reading goes on. Reader's
 * complaints still leave a course returned; only an exception yields none.
 */
#include "CourseReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>

namespace {

int lineOf(const YAML::Node& node)
{
    return node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Reads one course file, collecting complaints instead of stopping at the first.
class Reader {
public:
    // Only a reference to `diagnostics` is kept, so the list must outlive the Reader; every error
    // is appended there under `file`.
    Reader(QString file, Diagnostics& diagnostics)
        : m_file(std::move(file))
        , m_diagnostics(diagnostics)
    {
    }

    // A root that is not a mapping gives one error and an empty course. Otherwise each section is
    // read in turn, and a missing "course" mapping is reported by mapping() while the other
    // sections are still read.
    CourseSource read(const YAML::Node& root)
    {
        CourseSource course;
        if (!root.IsMap()) {
            error(root, QStringLiteral("a course file is a mapping with the keys course, goals, platforms, ..."));
            return course;
        }
        allowKeys(root, {"course", "student", "platforms", "datafiles", "cleanup", "goals", "syllabi"});
        readCourse(mapping(root, "course", true), course);
        if (const YAML::Node student = mapping(root, "student", false))
            readStudent(student, course.student);
        for (const YAML::Node& node : sequence(root, "platforms"))
            course.platforms.append(readPlatform(node));
        for (const YAML::Node& node : sequence(root, "datafiles"))
            course.datafiles.append(readDatafile(node));
        // A clean-up entry that is not a scalar is reported and left out; the other patterns are
        // still kept.
        for (const YAML::Node& node : sequence(root, "cleanup")) {
            if (node.IsScalar())
                course.cleanup.append(qs(node.Scalar()));
            else
                error(node, QStringLiteral("a clean-up pattern is a text such as \"*.bak\""));
        }
        // Needed because sequence() says nothing when a key is absent. A "goals:" written with no
        // value is present and null, so it passes here and yields no goals.
        const YAML::Node goals = root["goals"];
        if (!goals)
            error(root, QStringLiteral("the course has no goals"));
        for (const YAML::Node& node : sequence(root, "goals"))
            course.goals.append(readGoal(node));
        for (const YAML::Node& node : sequence(root, "syllabi"))
            course.syllabi.append(readSyllabus(node));
        return course;
    }

private:
    void error(const YAML::Node& node, const QString& message) { m_diagnostics.append({m_file, lineOf(node), message}); }

    // Looks at every key of `map`. A key is reported if it repeats an earlier one or is not among
    // `keys`. A key that cannot be read as text is looked at as "", which is never allowed.
    void allowKeys(const YAML::Node& map, std::initializer_list<const char*> keys)
    {
        // The parser keeps a key written twice and reads only its first value: the
        // author's second one would vanish without a word.
        QHash<QString, int> seen;
        for (const auto& item : map) {
            const std::string key = item.first.as<std::string>("");
            // A repeated key is reported only as a repeat, pointing at the first one's line, and
            // is not checked again against `keys`.
            if (seen.contains(qs(key))) {
                error(item.first, QStringLiteral("\"%1\" is written twice here (first on line %2)").arg(qs(key)).arg(seen.value(qs(key))));
                continue;
            }
            seen.insert(qs(key), lineOf(item.first));
            bool known = false;
            // A plain scan; the lists of allowed keys have at most about twenty names.
            for (const char* k : keys)
                known = known || key == k;
            if (!known) {
                QStringList names;
                for (const char* k : keys)
                    names.append(QString::fromLatin1(k));
                error(item.first, QStringLiteral("unknown key \"%1\" (expected one of: %2)").arg(qs(key), names.join(QStringLiteral(", "))));
            }
        }
    }

    // A missing or non-mapping value gives an Undefined node, which tests false, so callers can
    // write `if (node)` in both cases. A missing key is reported only when `required` is set.
    YAML::Node mapping(const YAML::Node& parent, const char* key, bool required)
    {
        const YAML::Node node = parent[key];
        if (!node) {
            if (required)
                error(parent, QStringLiteral("missing \"%1\"").arg(QString::fromLatin1(key)));
            return YAML::Node(YAML::NodeType::Undefined);
        }
        if (!node.IsMap()) {
            error(node, QStringLiteral("\"%1\" must be a mapping of keys and values").arg(QString::fromLatin1(key)));
            return YAML::Node(YAML::NodeType::Undefined);
        }
        return node;
    }

    // An absent key or a key with no value gives an empty list with no error. A scalar or mapping
    // where a list belongs is reported and also gives an empty list.
    std::vector<YAML::Node> sequence(const YAML::Node& parent, const char* key)
    {
        std::vector<YAML::Node> items;
        const YAML::Node node = parent[key];
        if (!node || node.IsNull())
            return items;
        if (!node.IsSequence()) {
            error(node, QStringLiteral("\"%1\" must be a list").arg(QString::fromLatin1(key)));
            return items;
        }
        for (const YAML::Node& item : node)
            items.push_back(item);
        return items;
    }

    // Any scalar is accepted as text, so `id: 12` reads as "12". On a missing or non-scalar value
    // the fallback is returned, after an error if the key was required or the shape is wrong.
    QString text(const YAML::Node& map, const char* key, bool required, const QString& fallback = {})
    {
        const YAML::Node node = map[key];
        if (!node) {
            if (required)
                error(map, QStringLiteral("missing \"%1\"").arg(QString::fromLatin1(key)));
            return fallback;
        }
        if (!node.IsScalar()) {
            error(node, QStringLiteral("\"%1\" must be a text").arg(QString::fromLatin1(key)));
            return fallback;
        }
        return qs(node.Scalar());
    }

    // A missing optional key returns the fallback silently; a present one is converted by the
    // overload below.
    qint32 number(const YAML::Node& map, const char* key, bool required, qint32 fallback = 0)
    {
        const YAML::Node node = map[key];
        if (!node) {
            if (required)
                error(map, QStringLiteral("missing \"%1\"").arg(QString::fromLatin1(key)));
            return fallback;
        }
        return number(node, QString::fromLatin1(key), fallback);
    }

    // The scalar's text must parse whole as a 64-bit integer and fit in 32 bits. So "1.5", "12abc"
    // and "3000000000" are each reported and replaced by the fallback. A non-scalar never sets ok
    // and is reported the same way.
    qint32 number(const YAML::Node& node, const QString& what, qint32 fallback = 0)
    {
        bool ok = false;
        const qlonglong value = node.IsScalar() ? qs(node.Scalar()).toLongLong(&ok) : 0;
        if (!ok || value < INT32_MIN || value > INT32_MAX) {
            error(node, QStringLiteral("\"%1\" must be a whole number").arg(what));
            return fallback;
        }
        return static_cast<qint32>(value);
    }

    // Decoded with yaml-cpp's bool conversion. A missing key returns the fallback silently, while
    // an undecodable or non-scalar value is reported.
    bool flag(const YAML::Node& map, const char* key, bool fallback)
    {
        const YAML::Node node = map[key];
        if (!node)
            return fallback;
        bool value = fallback;
        if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value))
            error(node, QStringLiteral("\"%1\" must be true or false").arg(QString::fromLatin1(key)));
        return value;
    }

    // The line of the key's value, else the map's own line, so later checks have a line to point
    // at even for an absent key.
    int lineOfKey(const YAML::Node& map, const char* key)
    {
        const YAML::Node node = map[key];
        return node ? lineOf(node) : lineOf(map);
    }

    // Each ID carries its own line, so a checker can point at one entry of a list. An unreadable
    // entry is reported and still appended, with the fallback ID 0.
    QList<SourceRef> refs(const YAML::Node& map, const char* key)
    {
        QList<SourceRef> result;
        const YAML::Node node = map[key];
        if (!node || node.IsNull())
            return result;
        // A single ID may stand without brackets.
        if (node.IsScalar()) {
            result.append({number(node, QString::fromLatin1(key)), lineOf(node)});
            return result;
        }
        if (!node.IsSequence()) {
            error(node, QStringLiteral("\"%1\" must be a list of IDs").arg(QString::fromLatin1(key)));
            return result;
        }
        for (const YAML::Node& item : node)
            result.append({number(item, QString::fromLatin1(key)), lineOf(item)});
        return result;
    }

    // An entry that is not a mapping is reported and skipped, so the result may be shorter than
    // the written list.
    QList<WorkbookSource> workbooks(const YAML::Node& map)
    {
        QList<WorkbookSource> result;
        for (const YAML::Node& node : sequence(map, "workbooks")) {
            if (!node.IsMap()) {
                error(node, QStringLiteral("a workbook is a mapping with id, name and file"));
                continue;
            }
            allowKeys(node, {"id", "name", "file"});
            WorkbookSource workbook;
            workbook.line = lineOf(node);
            workbook.id = number(node, "id", true);
            workbook.name = text(node, "name", true);
            workbook.file = text(node, "file", true);
            result.append(workbook);
        }
        return result;
    }

    // The node is Undefined when "course" was missing or not a mapping, which mapping() has
    // already reported.
    void readCourse(const YAML::Node& node, CourseSource& course)
    {
        if (!node)
            return;
        allowKeys(node, {"id", "name", "version", "context", "workbooks", "checks"});
        course.line = lineOf(node);
        course.courseId = text(node, "id", true);
        course.name = text(node, "name", true);
        // The course's own value is the fallback, so an absent "version" keeps whatever
        // CourseSource starts with.
        course.version = text(node, "version", false, course.version);
        course.contextId = number(node, "context", false);
        course.contextLine = lineOfKey(node, "context");
        course.workbooks = workbooks(node);
        // Absent means "required". Any value other than "advisory" leaves checks required,
        // including an unknown one, which is also reported.
        const QString checks = text(node, "checks", false, QStringLiteral("required"));
        if (checks != QLatin1String("required") && checks != QLatin1String("advisory"))
            error(node["checks"], QStringLiteral("\"checks\" is required or advisory"));
        course.checksRequired = checks != QLatin1String("advisory");
    }

    // Each setting falls back to the value already in `student`, so an absent key keeps that
    // default.
    void readStudent(const YAML::Node& node, StudentDefaults& student)
    {
        allowKeys(node, {"pretest", "labs", "posttest", "results", "auto-save", "cleanup-labs", "auto-launch", "verbose",
                         "backdrop", "show-answer", "passing-score"});
        student.line = lineOf(node);
        student.pretest = flag(node, "pretest", student.pretest);
        student.labs = flag(node, "labs", student.labs);
        student.posttest = flag(node, "posttest", student.posttest);
        student.results = flag(node, "results", student.results);
        student.autoSave = flag(node, "auto-save", student.autoSave);
        student.cleanupLabs = flag(node, "cleanup-labs", student.cleanupLabs);
        student.autoLaunch = flag(node, "auto-launch", student.autoLaunch);
        student.verbose = flag(node, "verbose", student.verbose);
        student.backdrop = flag(node, "backdrop", student.backdrop);
        student.showAnswer = flag(node, "show-answer", student.showAnswer);
        // A score outside 0 to 100 is reported but still stored, e.g. 150 stays 150.
        student.passingScore = number(node, "passing-score", false, student.passingScore);
        if (student.passingScore < 0 || student.passingScore > 100)
            error(node["passing-score"], QStringLiteral("the passing score is a number from 0 to 100"));
    }

    // The line is set before the shape test, so even a non-mapping entry gives a platform with a
    // line.
    PlatformSource readPlatform(const YAML::Node& node)
    {
        PlatformSource platform;
        platform.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a platform is a mapping with id, name, program, ..."));
            return platform;
        }
        allowKeys(node, {"id", "name", "program", "directory", "window-class", "title", "mdi", "special", "open-keys",
                         "save-keys", "quit-keys", "close-keys"});
        platform.id = number(node, "id", true);
        platform.name = text(node, "name", true);
        platform.file = text(node, "program", true);
        platform.directory = text(node, "directory", false);
        platform.windowClass = text(node, "window-class", false);
        platform.title = text(node, "title", false);
        platform.mdi = flag(node, "mdi", false);
        platform.specialLine = lineOfKey(node, "special");
        // A text is split on commas and empty pieces dropped, then each piece trimmed: "a, b,,c"
        // gives "a", "b" and "c". In a list, each item that is not a scalar becomes "".
        if (const YAML::Node special = node["special"]) {
            if (special.IsScalar())
                platform.special = qs(special.Scalar()).split(QLatin1Char(','), Qt::SkipEmptyParts);
            else if (special.IsSequence())
                for (const YAML::Node& item : special)
                    platform.special.append(qs(item.as<std::string>("")));
            for (QString& item : platform.special)
                item = item.trimmed();
        }
        // Maps each written key to its column name. All four are inserted even when absent (as
        // empty text, with the platform's line), so every platform has all four entries.
        const std::pair<const char*, const char*> keyColumns[] = {
            {"open-keys", "OpenKeys"}, {"save-keys", "SaveKeys"}, {"quit-keys", "QuitKeys"}, {"close-keys", "CloseKeys"}};
        for (const auto& [key, column] : keyColumns) {
            platform.keys.insert(QString::fromLatin1(column), text(node, key, false));
            platform.keyLines.insert(QString::fromLatin1(column), lineOfKey(node, key));
        }
        // The window must be found by class or by title, so at least one has to be non-empty.
        if (platform.windowClass.isEmpty() && platform.title.isEmpty())
            error(node, QStringLiteral("platform \"%1\" needs a window-class or a title to find its window").arg(platform.name));
        return platform;
    }

    DatafileSource readDatafile(const YAML::Node& node)
    {
        DatafileSource datafile;
        datafile.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a datafile is a mapping with id, platform, file and name"));
            return datafile;
        }
        allowKeys(node, {"id", "platform", "file", "name", "locate-by"});
        datafile.id = number(node, "id", true);
        datafile.platform = {number(node, "platform", true), lineOfKey(node, "platform")};
        datafile.file = text(node, "file", true);
        // Without a "name", the datafile is called by its file text.
        datafile.name = text(node, "name", false, datafile.file);
        datafile.locateBy = number(node, "locate-by", false);
        return datafile;
    }

    GoalSource readGoal(const YAML::Node& node)
    {
        GoalSource goal;
        goal.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a goal is a mapping with id, name and skills"));
            return goal;
        }
        allowKeys(node, {"id", "name", "context", "workbooks", "skills"});
        goal.id = number(node, "id", true);
        goal.name = text(node, "name", true);
        goal.contextId = number(node, "context", false);
        goal.contextLine = lineOfKey(node, "context");
        goal.workbooks = workbooks(node);
        // Only an absent key is reported; "skills:" with no value or an empty list reads as no
        // skills without a word.
        if (!node["skills"])
            error(node, QStringLiteral("goal \"%1\" has no skills").arg(goal.name));
        for (const YAML::Node& skill : sequence(node, "skills"))
            goal.skills.append(readSkill(skill));
        return goal;
    }

    SkillSource readSkill(const YAML::Node& node)
    {
        SkillSource skill;
        skill.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a skill is a mapping with id, name and tasks"));
            return skill;
        }
        allowKeys(node, {"id", "name", "context", "prerequisites", "workbooks", "tasks"});
        skill.id = number(node, "id", true);
        skill.name = text(node, "name", true);
        skill.contextId = number(node, "context", false);
        skill.contextLine = lineOfKey(node, "context");
        skill.prerequisites = refs(node, "prerequisites");
        skill.workbooks = workbooks(node);
        // Same rule as a goal's skills: only an absent "tasks" key is reported.
        if (!node["tasks"])
            error(node, QStringLiteral("skill \"%1\" has no tasks").arg(skill.name));
        for (const YAML::Node& task : sequence(node, "tasks"))
            skill.tasks.append(readTask(task));
        return skill;
    }

    // Reads the "lab" or "answer" mapping of a task. When it is absent or not a mapping, both
    // lists are left as they were.
    void readLinks(const YAML::Node& task, const char* key, QList<SourceRef>& platforms, QList<SourceRef>& datafiles)
    {
        const YAML::Node node = mapping(task, key, false);
        if (!node)
            return;
        allowKeys(node, {"platforms", "datafiles"});
        platforms = refs(node, "platforms");
        datafiles = refs(node, "datafiles");
    }

    TaskSource readTask(const YAML::Node& node)
    {
        TaskSource task;
        task.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a task is a mapping with id, name, folder, ..."));
            return task;
        }
        allowKeys(node, {"id", "name", "folder", "learning", "lab", "answer", "questions", "checks"});
        task.id = number(node, "id", true);
        task.name = text(node, "name", true);
        // Optional: a task without a folder gets no lab or answers and is skipped when the checks
        // are proved.
        task.folder = text(node, "folder", false);
        task.folderLine = lineOfKey(node, "folder");
        task.learning = text(node, "learning", false);
        task.learningLine = lineOfKey(node, "learning");
        readLinks(node, "lab", task.labPlatforms, task.labDatafiles);
        readLinks(node, "answer", task.answerPlatforms, task.answerDatafiles);
        for (const YAML::Node& question : sequence(node, "questions"))
            task.questions.append(readQuestion(question));
        for (const YAML::Node& check : sequence(node, "checks"))
            task.checks.append(readCheck(check));
        return task;
    }

    // A check is a file, one thing to find in it, and the message for the student.
    CheckSource readCheck(const YAML::Node& node)
    {
        using Kind = LabCheck::Kind;
        // The line is the check's own, used by diagnostics about the check as a whole.
        CheckSource source;
        source.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a check is a mapping with file, what to find and message"));
            return source;
        }
        allowKeys(node, {"file", "message", "contains", "matches", "line", "equals", "cell", "value", "formula", "range",
                         "sum", "paragraph", "text", "bold", "heading", "align", "list", "page-break"});
        LabCheck& check = source.check;
        check.file = text(node, "file", true);
        source.fileLine = lineOfKey(node, "file");
        check.message = text(node, "message", true);

        // Where to look, and what is found there for each kind.
        struct Form {
            const char* where; // "" for the whole file
            const char* what;
            Kind kind;
            bool flag;
        };
        // A form applies when its `what` key is present and, for a located form, its `where` key
        // too. A form with `flag` set expects true or false rather than a text.
        static const Form forms[] = {
            {"", "contains", Kind::Contains, false},
            {"", "matches", Kind::Matches, false},
            {"line", "equals", Kind::LineEquals, false},
            {"cell", "value", Kind::CellValue, false},
            {"cell", "formula", Kind::CellFormula, false},
            {"range", "sum", Kind::RangeSum, false},
            {"paragraph", "text", Kind::ParagraphText, false},
            {"paragraph", "bold", Kind::ParagraphBold, true},
            {"paragraph", "heading", Kind::ParagraphHeading, false},
            {"paragraph", "align", Kind::ParagraphAlign, false},
            {"paragraph", "list", Kind::ParagraphList, true},
            {"paragraph", "page-break", Kind::ParagraphPageBreak, true},
        };
        QStringList found;
        for (const Form& form : forms) {
            // "bold: true" without "paragraph" matches no form and so counts as nothing found. A
            // "line" key beside "contains" is accepted but not read.
            if (!node[form.what] || (*form.where && !node[form.where]))
                continue;
            found.append(QString::fromLatin1(form.what));
            check.kind = form.kind;
            // Each form found overwrites kind, locator and expected. When several are written, the
            // values of the last one stay until the kind is set to Invalid below.
            if (*form.where)
                check.locator = text(node, form.where, true);
            if (form.flag) {
                bool value = false;
                // An undecodable flag is reported and stored as "false".
                if (!node[form.what].IsScalar() || !YAML::convert<bool>::decode(node[form.what], value))
                    error(node[form.what], QStringLiteral("\"%1\" must be true or false").arg(QString::fromLatin1(form.what)));
                check.expected = value ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                check.expected = text(node, form.what, true);
            }
        }
        // Zero forms or more than one are errors; e.g. "cell" with both "value" and "formula" is
        // reported as "value, formula".
        if (found.size() != 1) {
            check.kind = Kind::Invalid;
            error(node, found.isEmpty()
                            ? QStringLiteral("a check needs one thing to find: contains, matches, line with equals, cell with "
                                             "value or formula, range with sum, or paragraph with text, bold, heading, align, "
                                             "list or page-break")
                            : QStringLiteral("a check finds one thing; this one has %1").arg(found.join(QStringLiteral(", "))));
        }
        return source;
    }

    QuestionSource readQuestion(const YAML::Node& node)
    {
        QuestionSource question;
        question.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a question is a mapping with id, one of true-false, multiple-choice or "
                                       "short-answer, and answer"));
            return question;
        }
        allowKeys(node, {"id", "name", "true-false", "multiple-choice", "short-answer", "choices", "answer", "initial",
                         "annotation"});
        // Read as required; a missing or unreadable ID becomes 0 with an error, and later messages
        // then name question 0.
        question.id = number(node, "id", true);
        // A question without a name has none: the task's name would make every question of
        // the task read the same wherever questions are listed.
        question.name = text(node, "name", false);
        question.annotation = text(node, "annotation", false);
        question.initial = text(node, "initial", false);
        const std::pair<const char*, int> kinds[] = {{"true-false", QuestionSource::TrueFalse},
                                                     {"multiple-choice", QuestionSource::MultipleChoice},
                                                     {"short-answer", QuestionSource::ShortAnswer}};
        // In the order written, so that the second kind is the one pointed at.
        for (const auto& item : node) {
            const std::string key = item.first.as<std::string>("");
            for (const auto& [kind, type] : kinds) {
                if (key != kind)
                    continue;
                if (question.type != 0) {
                    error(item.first, QStringLiteral("a question has one kind: true-false, multiple-choice or short-answer"));
                    continue;
                }
                question.type = type;
                question.text = text(node, kind, true);
            }
        }
        if (question.type == 0) {
            error(node, QStringLiteral("question %1 needs one of true-false, multiple-choice or short-answer").arg(question.id));
            return question;
        }
        // Choices that are not scalars become empty texts without a report.
        if (question.type == QuestionSource::MultipleChoice) {
            for (const YAML::Node& choice : sequence(node, "choices"))
                question.choices.append(qs(choice.as<std::string>("")));
        } else if (node["choices"]) {
            error(node["choices"], QStringLiteral("only a multiple-choice question has choices"));
        }
        const YAML::Node answer = node["answer"];
        question.answerLine = lineOfKey(node, "answer");
        // A list of answers is taken only for a short-answer question. The first scalar becomes
        // answerText and the rest alternatives, so ["Paris", "paris"] accepts both and shows
        // "Paris". Entries that are not scalars are reported and skipped.
        if (answer && answer.IsSequence() && question.type == QuestionSource::ShortAnswer) {
            // Texts accepted alike; the first is the one shown as the correct answer.
            for (const YAML::Node& item : answer) {
                if (!item.IsScalar())
                    error(item, QStringLiteral("question %1: each accepted answer is a text").arg(question.id));
                else if (question.answered)
                    question.alternatives.append(qs(item.Scalar()));
                else
                    question.answerText = qs(item.Scalar());
                question.answered = question.answered || item.IsScalar();
            }
            // "answer: []" has no item to accept and is reported here.
            if (answer.size() == 0)
                error(answer, QStringLiteral("question %1 needs an answer").arg(question.id));
            return question;
        }
        if (answer && answer.IsSequence()) {
            error(answer, QStringLiteral("question %1: only a short-answer question accepts a list of answers").arg(question.id));
            return question;
        }
        // Covers an absent answer, pointing at the question, and a mapping answer, pointing at the
        // answer itself.
        if (!answer || !answer.IsScalar()) {
            error(answer ? answer : node, QStringLiteral("question %1 needs an answer").arg(question.id));
            return question;
        }
        // An answer that cannot be read has been reported; nothing more is said about it.
        if (question.type == QuestionSource::TrueFalse) {
            bool value = false;
            question.answered = YAML::convert<bool>::decode(answer, value);
            if (question.answered)
                question.answerNumber = value ? 1 : 2;
            else
                error(answer, QStringLiteral("the answer to a true-false question is true or false"));
        } else if (question.type == QuestionSource::MultipleChoice) {
            bool ok = false;
            // Any whole number is taken as the position here; it is not compared with the choices
            // in this method.
            question.answerNumber = qs(answer.Scalar()).toInt(&ok);
            question.answered = ok;
            if (!ok)
                error(answer, QStringLiteral("the answer to a multiple-choice question is the position of the right choice, from 1"));
        } else {
            // Any scalar is a short answer, so `answer: 42` is the text "42".
            question.answerText = qs(answer.Scalar());
            question.answered = true;
        }
        return question;
    }

    SyllabusSource readSyllabus(const YAML::Node& node)
    {
        SyllabusSource syllabus;
        syllabus.line = lineOf(node);
        if (!node.IsMap()) {
            error(node, QStringLiteral("a syllabus is a mapping with name and objects"));
            return syllabus;
        }
        allowKeys(node, {"name", "objects"});
        syllabus.name = text(node, "name", true);
        // Each object is written as a one-key mapping, e.g. "skill: 7", which gives type 3 and ID
        // 7.
        const std::pair<const char*, int> types[] = {{"course", 1}, {"goal", 2}, {"skill", 3}, {"task", 4}};
        for (const YAML::Node& item : sequence(node, "objects")) {
            bool read = false;
            // A mapping with two keys, a plain text or an unknown key leaves read false and gets
            // the one message about the form.
            if (item.IsMap() && item.size() == 1) {
                const std::string key = item.begin()->first.as<std::string>("");
                for (const auto& [name, type] : types) {
                    if (key == name) {
                        // An unreadable ID still counts as read, so the only report is the
                        // number's own error, and the object keeps ID 0.
                        syllabus.objects.append({type, {number(item.begin()->second, QString::fromLatin1(name)), lineOf(item)}});
                        read = true;
                    }
                }
            }
            if (!read)
                error(item, QStringLiteral("a syllabus object is written as \"goal: ID\", \"skill: ID\", \"task: ID\" or \"course: ID\""));
        }
        // Reported when every entry was unreadable or the list was absent or empty.
        if (syllabus.objects.isEmpty())
            error(node, QStringLiteral("syllabus \"%1\" names no objects").arg(syllabus.name));
        return syllabus;
    }

    // The name every diagnostic of this reader carries.
    QString m_file;
    // Not owned; see the constructor.
    Diagnostics& m_diagnostics;
};

// Counts leading spaces only, so a tab ends the indent; tabs are handled before this is used.
int indentOf(const QString& line)
{
    int i = 0;
    while (i < line.size() && line[i] == QLatin1Char(' '))
        ++i;
    return i;
}

// A line of spaces only, or one whose first non-space character is "#", which the indentation
// messages skip over.
bool isBlankOrComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char('#'));
}

// The bracket ("[" or "{") still open where the parser gave up, and the line and column
// (0-based) it was opened at; none when every one opened before was closed. Brackets
// inside quotes and comments do not count.
struct OpenBracket {
    QChar bracket;
    // A line of -1 marks "no bracket open", the value of a default-built OpenBracket.
    int line = -1;
    int column = -1;
};

OpenBracket bracketOpenAt(const QStringList& lines, int row, int column)
{
    QList<OpenBracket> open;
    for (int r = 0; r <= row && r < lines.size(); ++r) {
        const QString& l = lines[r];
        // Callers pass -1 (from column 0) or INT_MAX; these clamp to no characters or the whole
        // line.
        const int end = r == row ? std::min(int(l.size()), std::max(0, column)) : int(l.size());
        // Quote state starts afresh on each line, so a quoted text running over several lines is
        // not followed.
        QChar quote;
        for (int i = 0; i < end; ++i) {
            const QChar ch = l[i];
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                // A quote starts a quoted text only where a value starts.
                if (i == 0 || QStringLiteral(" [{,:").contains(l[i - 1]))
                    quote = ch;
            } else if (ch == QLatin1Char('#') && (i == 0 || l[i - 1].isSpace())) {
                // A "#" at the start of a line or after whitespace begins a comment, and nothing
                // after it on that line counts.
                break;
            } else if (ch == QLatin1Char('[') || ch == QLatin1Char('{')) {
                open.append({ch, r, i});
            } else if ((ch == QLatin1Char(']') || ch == QLatin1Char('}')) && !open.isEmpty()) {
                open.removeLast();
            }
        }
    }
    return open.isEmpty() ? OpenBracket{} : open.first();
}

// The parser's complaint put in the author's words, at the line that holds the cause.
// The parser names what it expected next ("end of map not found"); an author needs to
// hear what on the line is wrong, which its neighbours tell.
Diagnostic syntaxError(const YAML::Exception& e, const QString& fileName, const QByteArray& text)
{
    // Lines split on "\n" only; lineText removes "\r", so a file with CRLF endings gives the same
    // line texts.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // `row` stays 0-based for indexing `lines`. `column` becomes 1-based, with 0 for no column.
    int row = e.mark.line >= 0 ? e.mark.line : 0;
    int column = e.mark.column >= 0 ? e.mark.column + 1 : 0;
    const std::string& msg = e.msg;
    auto lineText = [&](int r) { return r >= 0 && r < lines.size() ? QString(lines[r]).remove(QLatin1Char('\r')) : QString(); };
    QString line = lineText(row);
    QString message;
    auto startsWith = [&](const char* prefix) { return msg.rfind(prefix, 0) == 0; };
    // When the parser was looking for "]" or "}", the bracket search includes the failing line up
    // to the error column. Otherwise it stops at the end of the line above.
    const bool flowEnd = msg == YAML::ErrorMsg::END_OF_SEQ_FLOW || msg == YAML::ErrorMsg::END_OF_MAP_FLOW;
    // Spaces in front of a line say where it belongs; a tab says nothing YAML accepts.
    const int tabAt = [&] {
        // Looks at the failing line first, then the one above, and takes the first whose leading
        // whitespace holds a tab.
        for (int r = row; r >= std::max(0, row - 1); --r) {
            const QString l = lineText(r);
            int lead = 0;
            while (lead < l.size() && (l[lead] == QLatin1Char(' ') || l[lead] == QLatin1Char('\t')))
                ++lead;
            if (l.left(lead).contains(QLatin1Char('\t')))
                return r;
        }
        return -1;
    }();
    // Causes are tried in order: a tab, then an unclosed bracket, then structure errors, then
    // escapes, anchors and unclosed quotes. The first that fits decides the message and may move
    // `row` and `column`.
    if (tabAt >= 0) {
        row = tabAt;
        line = lineText(row);
        // Points at the first tab of the line, 1-based; because the leading whitespace holds a
        // tab, that tab is in the indent.
        column = int(line.indexOf(QLatin1Char('\t'))) + 1;
        message = QStringLiteral("this line is indented with a tab; indent with spaces only");
    } else if (const OpenBracket open = flowEnd ? bracketOpenAt(lines, row, column - 1) : bracketOpenAt(lines, row - 1, INT_MAX);
               open.line >= 0) {
        // The parser reads on past a bracket left open and gives up lines later. (One
        // opened on the line it gave up on is still being read there: a mistake inside.)
        const bool list = open.bracket == QLatin1Char('[');
        row = open.line;
        line = lineText(row);
        column = open.column + 1;
        message = list ? QStringLiteral("the list opened with \"[\" on this line is not closed with \"]\"")
                       : QStringLiteral("the mapping opened with \"{\" on this line is not closed with \"}\"");
    } else if (msg == YAML::ErrorMsg::END_OF_MAP || msg == YAML::ErrorMsg::END_OF_SEQ || msg == YAML::ErrorMsg::MAP_VALUE
               || msg == YAML::ErrorMsg::BLOCK_ENTRY) {
        // The text in front of the error column, where a cause on this line must lie.
        const QString before = line.left(std::max(0, column - 1));
        const int quote = int(before.indexOf(QRegularExpression(QStringLiteral("[\"']"))));
        // The nearest line above with something on it: the one this line must line up with.
        int above = row - 1;
        while (above >= 0 && isBlankOrComment(lineText(above)))
            --above;
        // The first quote in `before` appears again later in `before`: a quoted text closed and
        // something followed on the same value.
        if (quote >= 0 && quote < column - 1 && before.mid(quote + 1).contains(before[quote])) {
            message = QStringLiteral("the text in quotes ends before the end of the value; a quote inside a text in "
                                     "single quotes is written twice ('it''s'), or put the text in double quotes");
        } else if (msg == YAML::ErrorMsg::MAP_VALUE && before.contains(QLatin1String(": "))) {
            message = QStringLiteral("a second \": \" on this line; a text that holds \": \" is written in quotes");
        } else if (above >= 0 && indentOf(lineText(above)) != indentOf(line)) {
            message = QStringLiteral("this line is indented differently from the line above it; lines of one mapping or "
                                     "list start in the same column");
        } else if (msg == YAML::ErrorMsg::BLOCK_ENTRY || line.trimmed().startsWith(QLatin1String("- "))) {
            message = QStringLiteral("a list item (\"- \") cannot stand here; the lines above are keys and values, not a list");
        } else {
            message = QStringLiteral("this line does not belong to what is above it; check its indentation against the "
                                     "key it belongs to");
        }
        // Only the indentation message moves the column, to the first non-space character: four
        // leading spaces give column 5.
        if (message.startsWith(QLatin1String("this line is indented")))
            column = indentOf(line) + 1;
    } else if (startsWith(YAML::ErrorMsg::INVALID_ESCAPE)) {
        // The text after the INVALID_ESCAPE prefix of the parser's message is shown after the
        // backslash.
        message = QStringLiteral("\"\\%1\" is no escape that a text in double quotes knows; write a backslash as \\\\, "
                                 "or put the text in single quotes, where a backslash stands for itself")
                      .arg(QString::fromStdString(msg.substr(std::string(YAML::ErrorMsg::INVALID_ESCAPE).size())));
    } else if (msg == YAML::ErrorMsg::UNKNOWN_ANCHOR || msg == YAML::ErrorMsg::ALIAS_NOT_FOUND
               || msg == YAML::ErrorMsg::ANCHOR_NOT_FOUND) {
        message = QStringLiteral("a value that starts with \"*\" or \"&\" is written in quotes");
    } else if (msg == YAML::ErrorMsg::EOF_IN_SCALAR) {
        message = QStringLiteral("the text in quotes that starts on this line is never closed");
    } else {
        message = QStringLiteral("this line is not understood as YAML (%1)").arg(QString::fromStdString(msg));
    }
    // `row + 1` gives the 1-based line. The line's text, without "\r", goes along for display.
    return Diagnostic(fileName, row + 1, message, column, line);
}

} // namespace

// Parse errors and errors while reading the tree are caught apart. The first kind gets
// syntaxError's rewording. The second, any YAML::Exception thrown while Reader walks the tree, is
// reported with the parser's own message. Either way the result is empty, and diagnostics already
// appended by Reader stay.
std::optional<CourseSource> ReadCourseText(const QByteArray& text, const QString& fileName, Diagnostics& diagnostics)
{
    YAML::Node root;
    try {
        root = YAML::Load(text.toStdString());
    } catch (const YAML::Exception& e) {
        diagnostics.append(syntaxError(e, fileName, text));
        return std::nullopt;
    }
    try {
        return Reader(fileName, diagnostics).read(root);
    } catch (const YAML::Exception& e) {
        // The same 0-based to 1-based line rule as lineOf, with 0 when the exception has no mark.
        diagnostics.append({fileName, e.mark.line >= 0 ? e.mark.line + 1 : 0, QString::fromStdString(e.msg)});
        return std::nullopt;
    }
}

std::optional<CourseSource> ReadCourseFile(const QString& path, Diagnostics& diagnostics)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        diagnostics.append({path, 0, QStringLiteral("cannot be read: ") + file.errorString()});
        return std::nullopt;
    }
    return ReadCourseText(file.readAll(), path, diagnostics);
}
