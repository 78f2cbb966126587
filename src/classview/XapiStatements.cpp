/*
 * Turns each readable student's journal into xAPI statements collected in an XapiExport.
 * XapiBuildStatements checks the centre's address first. For each readable student it then sets
 * the Builder's passing score and calls student, which walks the finished tasks. For each such
 * task, student calls answered for each of that task's test answers, then waived or completed.
 * Each of these shapes a statement and hands it to add, which stamps the version, the timestamp
 * and a name-based ID and appends the statement to the export. The Builder holds references to the
 * outline, the options and the export, so all three must outlive it.
 */
#include "classview/XapiStatements.h"

#include "course/Calibration.h"
#include "students/StartupPercent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QTimeZone>
#include <QUuid>

namespace {

// The namespace of this program's statement IDs (a name-based UUID of its own name).
const QUuid kStatementNamespace = QUuid::createUuidV5(QUuid(), QByteArrayLiteral("Corvantis Workshop xAPI statements"));
// Every display text is tagged with this one language.
const QString kLanguage = QStringLiteral("en-US");

QJsonObject languageMap(const QString& text)
{
    return {{kLanguage, text}};
}

QJsonObject verb(const char* id, const char* display)
{
    return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("display"), languageMap(QString::fromLatin1(display))}};
}

// ISO 8601 in UTC. A journal's times carry no zone: they are read as this machine's.
QString timestamp(const QDateTime& when)
{
    // Seconds precision: milliseconds are dropped here but kept in storedTime for the ID, so two
    // events a few milliseconds apart still get different IDs.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// The time as the journal stored it, whatever zone the export runs in.
QString storedTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

class Builder {
public:
    Builder(const ClassModel& model, const XapiOptions& options, XapiExport& out)
        : m_outline(model.Outline())
        , m_options(options)
        , m_out(out)
    {
        // Trailing slashes are cut so the IRIs never hold "//": an address ending in "/centre/"
        // gives "/centre/xapi".
        QString base = options.homePage;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        m_base = base + QStringLiteral("/xapi");
        // The course ID is percent-encoded so that a space or slash in it stays inside one path
        // segment: "Intro 1" becomes "Intro%201".
        m_courseIri = m_base + QStringLiteral("/courses/") + QString::fromLatin1(QUrl::toPercentEncoding(m_outline.courseId));
    }

    // The student's tasks are read by the same index t as the outline's tasks, so they must be in
    // the outline's order and never outnumber them. The actor names the student by ID under the
    // centre's home page, never by name.
    void student(const StudentRecord& s)
    {
        // Kept for add, which puts the student ID into the identity of each statement.
        m_studentId = s.id;
        const QJsonObject actor{{QStringLiteral("objectType"), QStringLiteral("Agent")},
                                {QStringLiteral("account"),
                                 QJsonObject{{QStringLiteral("homePage"), m_options.homePage}, {QStringLiteral("name"), s.id}}}};
        for (int t = 0; t < s.tasks.size(); ++t) {
            const StudentRecord::Task& task = s.tasks[t];
            // Answers count once the task is finished: until then its tests may go on.
            if (!task.done)
                continue;
            const QDateTime when = task.doneDate;
            if (!when.isValid())
                continue;
            // A task dated after now is counted once in heldBack, however many statements it would
            // have given, and none of its statements are written.
            if (when > m_options.now) {
                ++m_out.heldBack;
                continue;
            }
            const CourseOutline::Task& outlineTask = m_outline.tasks[t];
            // Pre-test answers go out before post-test ones; skipped answers and answers to other
            // tasks are left out. Answers are written for every finished task, including one that
            // was tested out of or skipped.
            for (const bool preTest : {true, false}) {
                for (const StudentRecord::Answer& a : preTest ? s.preAnswers : s.postAnswers) {
                    if (a.taskId == outlineTask.id && !a.skipped)
                        answered(actor, t, a, preTest, when);
                }
            }
            // A tested-out task gets waived; a skipped task gets no completion at all; any other
            // task gets completed, and passed or failed where it has answers.
            if (task.testedOut)
                waived(actor, t, when);
            else if (!task.skipped)
                completed(actor, t, task, when);
        }
    }

private:
    // Kind "tasks" with id 12 gives the course IRI followed by "/tasks/12".
    QString objectIri(const char* kind, qint32 id) const
    {
        return m_courseIri + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') + QString::number(id);
    }
    QJsonObject activity(const QString& iri, const QJsonObject& definition) const
    {
        return {{QStringLiteral("objectType"), QStringLiteral("Activity")}, {QStringLiteral("id"), iri},
                {QStringLiteral("definition"), definition}};
    }
    QJsonObject taskActivity(int t) const
    {
        const CourseOutline::Task& task = m_outline.tasks[t];
        return activity(objectIri("tasks", task.id),
                        {{QStringLiteral("name"), languageMap(task.name)},
                         {QStringLiteral("type"), QStringLiteral("http://adlnet.gov/expapi/activities/lesson")}});
    }
    // An answer's parent is its task, and a task's parent is its skill; the course is always the
    // grouping.
    QJsonObject context(int t, bool forAnswer) const
    {
        const CourseOutline::Task& task = m_outline.tasks[t];
        const CourseOutline::Skill& skill = m_outline.skills[task.skill];
        const QJsonObject course =
            activity(m_courseIri, {{QStringLiteral("name"), languageMap(m_outline.name)},
                                   {QStringLiteral("type"), QStringLiteral("http://adlnet.gov/expapi/activities/course")}});
        const QJsonObject parent =
            forAnswer ? taskActivity(t)
                      : activity(objectIri("skills", skill.id),
                                 {{QStringLiteral("name"), languageMap(skill.name)},
                                  {QStringLiteral("type"), QStringLiteral("http://adlnet.gov/expapi/activities/module")}});
        return {{QStringLiteral("contextActivities"),
                 QJsonObject{{QStringLiteral("parent"), QJsonArray{parent}}, {QStringLiteral("grouping"), QJsonArray{course}}}}};
    }

    // The ID names the event, not its wording: the centre, the student, the course, what
    // happened to which object (in which test) and when the journal says it did. A rename,
    // an edited question or another zone leave it alone, so a store keeps one copy.
    void add(QJsonObject statement, const QDateTime& when, const QString& object, const QString& test = {})
    {
        statement.insert(QStringLiteral("version"), QStringLiteral("1.0.3"));
        statement.insert(QStringLiteral("timestamp"), timestamp(when));
        // The fields are joined by newlines, and test is empty for task statements. A "completed"
        // and a "passed" for the same task at the same time differ only by the verb ID read back
        // here, so they get two different IDs.
        const QStringList identity = {m_options.homePage, m_studentId, m_outline.courseId,
                                      statement[QStringLiteral("verb")][QStringLiteral("id")].toString(), object, test,
                                      storedTime(when)};
        // A version 5 UUID under this program's namespace, so the same identity always gives the
        // same ID.
        statement.insert(QStringLiteral("id"), QUuid::createUuidV5(kStatementNamespace, identity.join(QLatin1Char('\n')).toUtf8())
                                                   .toString(QUuid::WithoutBraces));
        m_out.statements.append(statement);
    }
    QString taskObject(int t) const { return QStringLiteral("tasks/%1").arg(m_outline.tasks[t].id); }

    void answered(const QJsonObject& actor, int t, const StudentRecord::Answer& a, bool preTest, const QDateTime& when)
    {
        // An answer to a question that the outline does not list gives no statement.
        const int q = m_outline.questionIndex.value(a.questionId, -1);
        if (q < 0)
            return;
        const CourseOutline::Question& question = m_outline.questions[q];
        // Named by its author where that says more, else by its text: never by its task.
        const QString ownName = QuestionOwnName(m_outline, question);
        QJsonObject definition{{QStringLiteral("type"), QStringLiteral("http://adlnet.gov/expapi/activities/cmi.interaction")},
                               {QStringLiteral("name"), languageMap(ownName.isEmpty() ? question.text : ownName)}};
        if (!question.text.isEmpty())
            definition.insert(QStringLiteral("description"), languageMap(question.text));
        QString response;
        switch (question.type) {
        // Any answerInt other than 1 reads as false, both in the expected answer and in the
        // student's.
        case 1: // true or false: 1 is true
            definition.insert(QStringLiteral("interactionType"), QStringLiteral("true-false"));
            definition.insert(QStringLiteral("correctResponsesPattern"),
                              QJsonArray{question.answerInt == 1 ? QStringLiteral("true") : QStringLiteral("false")});
            response = a.answerInt == 1 ? QStringLiteral("true") : QStringLiteral("false");
            break;
        // Choice IDs are 1-based, with "choice-1" for the first choice, and the stored answerInt
        // values are used as choice numbers as they stand: answerInt 3 gives "choice-3".
        case 2: {
            QJsonArray choices;
            for (int c = 0; c < question.choices.size(); ++c)
                choices.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("choice-%1").arg(c + 1)},
                                           {QStringLiteral("description"), languageMap(question.choices[c])}});
            definition.insert(QStringLiteral("interactionType"), QStringLiteral("choice"));
            definition.insert(QStringLiteral("choices"), choices);
            definition.insert(QStringLiteral("correctResponsesPattern"),
                              QJsonArray{QStringLiteral("choice-%1").arg(question.answerInt)});
            response = QStringLiteral("choice-%1").arg(a.answerInt);
            break;
        }
        default:
            // The workshop takes a typed answer as right when it holds the expected text,
            // in any letter case.
            definition.insert(QStringLiteral("interactionType"), QStringLiteral("fill-in"));
            definition.insert(QStringLiteral("correctResponsesPattern"),
                              QJsonArray{QStringLiteral("{case_matters=false}") + question.answerText});
            // The typed answer goes out as given; success comes from the journal's a.correct, not
            // from matching it against the pattern.
            response = a.answerText;
            break;
        }
        QJsonObject extensions{{m_base + QStringLiteral("/extensions/test"),
                                preTest ? QStringLiteral("pretest") : QStringLiteral("post-test")}};
        // Confidence is left out when it was not recorded; any recorded value other than sure is
        // written as unsure.
        if (a.confidence != CONFIDENCE_NOT_RECORDED)
            extensions.insert(m_base + QStringLiteral("/extensions/confidence"),
                              a.confidence == CONFIDENCE_SURE ? QStringLiteral("sure") : QStringLiteral("unsure"));
        QJsonObject ctx = context(t, true);
        ctx.insert(QStringLiteral("extensions"), extensions);
        add({{QStringLiteral("actor"), actor},
              {QStringLiteral("verb"), verb("http://adlnet.gov/expapi/verbs/answered", "answered")},
              {QStringLiteral("object"), activity(objectIri("questions", question.id), definition)},
              {QStringLiteral("result"), QJsonObject{{QStringLiteral("success"), a.correct}, {QStringLiteral("response"), response}}},
              {QStringLiteral("context"), ctx}},
             when, QStringLiteral("questions/%1").arg(question.id), preTest ? QStringLiteral("pretest") : QStringLiteral("post-test"));
    }

    void completed(const QJsonObject& actor, int t, const StudentRecord::Task& task, const QDateTime& when)
    {
        add({{QStringLiteral("actor"), actor},
              {QStringLiteral("verb"), verb("http://adlnet.gov/expapi/verbs/completed", "completed")},
              {QStringLiteral("object"), taskActivity(t)},
              {QStringLiteral("result"), QJsonObject{{QStringLiteral("completion"), true}}},
              {QStringLiteral("context"), context(t, false)}},
             when, taskObject(t));
        // The completion is always written; passed or failed follows only when the task has
        // answers, so a task without answers gets no score.
        if (task.answered <= 0)
            return;
        const int score = StartupPercent(task.answered, task.correct);
        // A score at or above the student's passing score passes: with 70, a score of 70 passes
        // and 69 fails. The scaled score is the score over 100, so 85 gives 0.85.
        const bool passed = score >= m_passingScore;
        add({{QStringLiteral("actor"), actor},
              {QStringLiteral("verb"), passed ? verb("http://adlnet.gov/expapi/verbs/passed", "passed")
                                              : verb("http://adlnet.gov/expapi/verbs/failed", "failed")},
              {QStringLiteral("object"), taskActivity(t)},
              {QStringLiteral("result"),
               QJsonObject{{QStringLiteral("score"),
                            QJsonObject{{QStringLiteral("scaled"), score / 100.0}, {QStringLiteral("raw"), score},
                                        {QStringLiteral("min"), 0}, {QStringLiteral("max"), 100}}},
                           {QStringLiteral("success"), passed},
                           {QStringLiteral("completion"), true}}},
              {QStringLiteral("context"), context(t, false)}},
             when, taskObject(t));
    }

    void waived(const QJsonObject& actor, int t, const QDateTime& when)
    {
        // Success and completion are both true: testing out counts as the task being done, and
        // cmi5's reason says how.
        add({{QStringLiteral("actor"), actor},
              {QStringLiteral("verb"), verb("https://w3id.org/xapi/adl/verbs/waived", "waived")},
              {QStringLiteral("object"), taskActivity(t)},
              {QStringLiteral("result"),
               QJsonObject{{QStringLiteral("success"), true},
                           {QStringLiteral("completion"), true},
                           {QStringLiteral("extensions"),
                            QJsonObject{{QStringLiteral("https://w3id.org/xapi/cmi5/result/extensions/reason"),
                                         QStringLiteral("Tested Out")}}}}},
              {QStringLiteral("context"), context(t, false)}},
             when, taskObject(t));
    }

    const CourseOutline& m_outline;
    const XapiOptions& m_options;
    XapiExport& m_out;
    QString m_base;
    QString m_courseIri;
    QString m_studentId;

public:
    // Public so XapiBuildStatements can set each student's own passing score before calling
    // student; the 70 holds only until then.
    int m_passingScore = 70;
};

} // namespace

bool XapiBuildStatements(const ClassModel& model, const XapiOptions& options, XapiExport& out, QString& reason)
{
    // out is emptied first, so a refused address leaves no statements from an earlier build.
    out = {};
    // StrictMode rejects a malformed address instead of repairing it; the address must also use
    // http or https and name a host.
    const QUrl home(options.homePage, QUrl::StrictMode);
    if (options.homePage.isEmpty() || !home.isValid() || (home.scheme() != QLatin1String("http") && home.scheme() != QLatin1String("https"))
        || home.host().isEmpty()) {
        reason = QStringLiteral("The centre's address (setting Records\\HomePage) must be an http or https address; it is \"%1\".")
                     .arg(options.homePage);
        return false;
    }
    Builder builder(model, options, out);
    for (const StudentRecord& s : model.Students()) {
        // Students whose records could not be read are passed over without being counted.
        if (!s.readable)
            continue;
        builder.m_passingScore = s.passingScore;
        builder.student(s);
    }
    // The note is written only when at least one statement took its time from that zone.
    if (!out.statements.isEmpty())
        out.zoneNote = QStringLiteral("The journals keep their times without a zone: they were read in this machine's "
                                      "zone (%1, %2 now) and are written in UTC.")
                           .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()),
                                QTimeZone::systemTimeZone().displayName(options.now, QTimeZone::OffsetName));
    return true;
}

QByteArray XapiDocument(const QJsonArray& statements)
{
    // Indented for reading; the sender posts its own compact form of each batch.
    return QJsonDocument(statements).toJson(QJsonDocument::Indented);
}
