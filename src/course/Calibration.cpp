/*
 * Tallies answers by confidence (sure, unsure or not recorded) and by correctness, judges how well
 * that confidence matched the results, and reads the tallies from the answer journals.
 * CalibrationRead fills a CalibrationReport with separate pre-test and post-test tallies and lists
 * every answer given as sure but wrong. The verdict functions measure each group against a line of
 * 2/3 accuracy. Sure answers are calibrated at or above that line, unsure answers at or below it.
 * Past the line, the squared distance weighted by the answer count decides between a slight and a
 * full miss. All tests use whole numbers, so a result exactly on the line is never rounded to
 * either side.
 */
#include "course/Calibration.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "course/CourseObject.h"

#include <cstdlib>

namespace {

// Whole percent truncated toward zero, or -1 for an empty group; for example, 2 right of 3 gives
// 66.
int percent(int part, int whole)
{
    return whole == 0 ? -1 : part * 100 / whole;
}

// Nine times (accuracy - 2/3)^2 x count, times count again so that it stays a whole
// number: 9 x weight x count = (3 x right - 2 x count)^2. Kept whole so that an accuracy
// of exactly 2/3 is exactly on the line.
qint64 distanceSquared(int right, int count)
{
    // Widened to 64 bits before multiplying; for example, 5 right of 9 gives d = 15 - 18 = -3,
    // squared 9.
    const qint64 d = 3 * qint64(right) - 2 * qint64(count);
    return d * d;
}

// (accuracy - 2/3)^2 x count > 0.5, that is 2 x (3r - 2n)^2 > 9n.
bool strays(int right, int count)
{
    // For example, 5 of 9 gives 18 > 81, false, so only a slight miss; 0 of 3 gives 72 > 27, a
    // full miss.
    return 2 * distanceSquared(right, count) > 9 * qint64(count);
}

} // namespace

void ConfidenceCounts::add(qint16 confidence, bool correct)
{
    // Any other value counts as not recorded and enters neither accuracy.
    switch (confidence) {
    case CONFIDENCE_SURE:
        ++(correct ? sureRight : sureWrong);
        break;
    case CONFIDENCE_UNSURE:
        ++(correct ? unsureRight : unsureWrong);
        break;
    default:
        ++notRecorded;
        break;
    }
}

void ConfidenceCounts::add(const ConfidenceCounts& other)
{
    sureRight += other.sureRight;
    sureWrong += other.sureWrong;
    unsureRight += other.unsureRight;
    unsureWrong += other.unsureWrong;
    notRecorded += other.notRecorded;
}

int ConfidenceCounts::sureAccuracy() const { return percent(sureRight, sure()); }
int ConfidenceCounts::unsureAccuracy() const { return percent(unsureRight, unsure()); }

CalibrationVerdict CalibrationSureVerdict(const ConfidenceCounts& counts)
{
    const int n = counts.sure();
    if (n == 0)
        return CalibrationVerdict::NoAnswers;
    // Checked exactly in whole numbers: 6 right of 9 gives 18 >= 18, which is well calibrated.
    if (3 * counts.sureRight >= 2 * n)
        return CalibrationVerdict::WellCalibrated;
    // For example, 4 right of 9 gives d = -6; 2 x 36 = 72 is not above 81, so the verdict is a bit
    // over-confident.
    return strays(counts.sureRight, n) ? CalibrationVerdict::OverConfident : CalibrationVerdict::ABitOverConfident;
}

CalibrationVerdict CalibrationUnsureVerdict(const ConfidenceCounts& counts)
{
    const int n = counts.unsure();
    if (n == 0)
        return CalibrationVerdict::NoAnswers;
    // This mirrors the sure case, because being right at most 2/3 of the time means the doubt was
    // warranted; 2 of 3 gives 6 <= 6.
    if (3 * counts.unsureRight <= 2 * n)
        return CalibrationVerdict::WellCalibrated;
    return strays(counts.unsureRight, n) ? CalibrationVerdict::UnderConfident : CalibrationVerdict::ABitUnderConfident;
}

CalibrationVerdict CalibrationVerdictOf(const ConfidenceCounts& counts)
{
    const CalibrationVerdict sure = CalibrationSureVerdict(counts);
    const CalibrationVerdict unsure = CalibrationUnsureVerdict(counts);
    // A group strays only when it has answers and falls on the wrong side of the line.
    const bool sureStrays = sure != CalibrationVerdict::NoAnswers && sure != CalibrationVerdict::WellCalibrated;
    const bool unsureStrays = unsure != CalibrationVerdict::NoAnswers && unsure != CalibrationVerdict::WellCalibrated;
    if (sureStrays && unsureStrays) {
        // Weights compared without division: d_s^2 / n_s against d_u^2 / n_u.
        const qint64 sureWeight = distanceSquared(counts.sureRight, counts.sure()) * counts.unsure();
        const qint64 unsureWeight = distanceSquared(counts.unsureRight, counts.unsure()) * counts.sure();
        // Ties go to the sure verdict. For example, 0 of 3 sure weighs 36 x 3 = 108 and 3 of 3
        // unsure weighs 9 x 3 = 27, so over-confident wins.
        return sureWeight >= unsureWeight ? sure : unsure;
    }
    if (sureStrays)
        return sure;
    if (unsureStrays)
        return unsure;
    // When one group is empty and the other is calibrated, the result still counts as well
    // calibrated.
    if (sure == CalibrationVerdict::NoAnswers && unsure == CalibrationVerdict::NoAnswers)
        return CalibrationVerdict::NoAnswers;
    return CalibrationVerdict::WellCalibrated;
}

QString CalibrationVerdictText(CalibrationVerdict verdict)
{
    switch (verdict) {
    case CalibrationVerdict::NoAnswers:
        return QStringLiteral("no answers with a confidence");
    case CalibrationVerdict::WellCalibrated:
        return QStringLiteral("well calibrated");
    case CalibrationVerdict::ABitOverConfident:
        return QStringLiteral("a bit over-confident");
    case CalibrationVerdict::OverConfident:
        return QStringLiteral("over-confident");
    case CalibrationVerdict::ABitUnderConfident:
        return QStringLiteral("a bit under-confident");
    case CalibrationVerdict::UnderConfident:
        return QStringLiteral("under-confident");
    }
    // This is reached only for a value outside the enumeration.
    return {};
}

int CalibrationScore(const ConfidenceCounts& counts)
{
    // A right unsure answer earns 1, a right sure answer earns 2 and a wrong sure answer loses 2.
    // For example, 3 sure right, 1 sure wrong and 2 unsure right give 2 + 6 - 2 = 6.
    return counts.unsureRight + 2 * counts.sureRight - 2 * counts.sureWrong;
}

bool CalibrationRead(Database* db, const TreeObject* object, CalibrationReport& report)
{
    // Clearing first means a failure partway leaves only what was read before it.
    report = {};
    QString where;
    // The course takes every answer, and a lower level keeps only the answers below its own ID
    // through the join chain.
    switch (object->ObjType()) {
    case OBJ_COURSE:
        break;
    case OBJ_GOAL:
        where = QStringLiteral(" AND g.ID = ?1");
        break;
    case OBJ_SKILL:
        where = QStringLiteral(" AND s.ID = ?1");
        break;
    case OBJ_TASK:
        where = QStringLiteral(" AND t.ID = ?1");
        break;
    default:
        UtilsDebugMessage(QStringLiteral("Can't get results for this object type."));
        return false;
    }
    // Pre-test answers come first, then post-test answers, each going into its own tally.
    for (const bool preTest : {true, false}) {
        const QString table = preTest ? QStringLiteral("PreAnswers") : QStringLiteral("Answers");
        EngineError error;
        const std::shared_ptr<const TableInfo> info = db->table(table, error);
        if (!info) {
            UtilsReportError(error.number);
            return false;
        }
        // A journal no program has opened since the column came reads as not recorded.
        const QString confidence =
            info->indexOf(QStringLiteral("Confidence")) >= 0 ? QStringLiteral("a.Confidence") : QStringLiteral("0");
        const QString sql =
            QStringLiteral("SELECT a.ID AS QuestionID, a.TaskID AS TaskID, a.Correct AS Correct, %1 AS Confidence, "
                           "t.Name AS TaskName, t.Number AS TaskNumber, s.ID AS SkillID, s.Name AS SkillName, "
                           "q.Name AS QuestionName FROM %2 a INNER JOIN Task t ON t.ID = a.TaskID "
                           "INNER JOIN Skill s ON s.ID = t.ParentID INNER JOIN Goal g ON g.ID = s.ParentID "
                           "LEFT JOIN Question q ON q.ID = a.ID WHERE a.Answered = True AND a.Skipped = False%3 "
                           "ORDER BY g.Number, g.ID, s.Number, s.ID, t.Number, t.ID, a.ID")
                .arg(confidence, table, where);
        std::unique_ptr<Recordset> rs;
        // The ID is bound only when a filter was added, so the course query has no parameter.
        if (!DBOpenRecordset(db, sql, rs, {}, where.isEmpty() ? QVariantList() : QVariantList{object->ID}))
            return false;
        ConfidenceCounts& counts = preTest ? report.preTest : report.postTest;
        // Rows come ordered by goal, skill, task and question, so the sure-but-wrong list follows
        // course order, with pre-test entries before post-test ones.
        for (; !rs->eof(); DBMoveNext(rs.get())) {
            const bool correct = DBGetBool(rs.get(), QStringLiteral("Correct"));
            const auto chosen = qint16(DBGetLong(rs.get(), QStringLiteral("Confidence")));
            counts.add(chosen, correct);
            if (chosen == CONFIDENCE_SURE && !correct) {
                report.sureButWrong.append({preTest, DBGetLong(rs.get(), QStringLiteral("SkillID")),
                                            DBGetText(rs.get(), QStringLiteral("SkillName")),
                                            DBGetLong(rs.get(), QStringLiteral("TaskID")),
                                            DBGetLong(rs.get(), QStringLiteral("TaskNumber")),
                                            DBGetText(rs.get(), QStringLiteral("TaskName")),
                                            DBGetLong(rs.get(), QStringLiteral("QuestionID")),
                                            DBGetText(rs.get(), QStringLiteral("QuestionName"))});
            }
        }
    }
    return true;
}
