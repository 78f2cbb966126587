#pragma once

#include <QList>
#include <QString>

class Database;
class TreeObject;

// What the student said of an answer, as the answer tables' Confidence column holds it.
// Answers recorded before the column existed read as "not recorded".
enum AnswerConfidence : qint16 {
    CONFIDENCE_NOT_RECORDED = 0,
    CONFIDENCE_UNSURE = 1,
    CONFIDENCE_SURE = 2,
};

// The four counts of one set of answers: sure or unsure, right or wrong. Skips are no
// answers and are never counted.
struct ConfidenceCounts {
    int sureRight = 0;
    int sureWrong = 0;
    int unsureRight = 0;
    int unsureWrong = 0;
    int notRecorded = 0;

    void add(qint16 confidence, bool correct);
    void add(const ConfidenceCounts& other);
    int sure() const { return sureRight + sureWrong; }
    int unsure() const { return unsureRight + unsureWrong; }
    // Share of right answers among the sure (unsure) ones, 0 to 100 with the fraction
    // dropped; -1 when there are none.
    int sureAccuracy() const;
    int unsureAccuracy() const;
    bool operator==(const ConfidenceCounts&) const = default;
};

// Scoring that makes honesty pay: an unsure answer scores 1 right and 0 wrong, a sure
// one 2 right and -2 wrong. Saying "sure" therefore pays only when the chance of being
// right is above two in three, which is the line both verdicts are drawn against.
enum class CalibrationVerdict {
    NoAnswers,
    WellCalibrated,
    ABitOverConfident,
    OverConfident,
    ABitUnderConfident,
    UnderConfident,
};

// The verdict on the sure answers alone (over-confident when right less than 2/3 of the
// time) and on the unsure answers alone (under-confident when right more than 2/3 of
// the time). A verdict is unqualified only when the distance from 2/3 weighs enough:
// (accuracy - 2/3)^2 x count > 0.5; else it is "a bit".
CalibrationVerdict CalibrationSureVerdict(const ConfidenceCounts& counts);
CalibrationVerdict CalibrationUnsureVerdict(const ConfidenceCounts& counts);
// Both together: well calibrated when neither level strays; else the level that strays
// the more (by the weight above) gives the verdict.
CalibrationVerdict CalibrationVerdictOf(const ConfidenceCounts& counts);
// "well calibrated", "a bit over-confident", ... ; "no answers with a confidence".
QString CalibrationVerdictText(CalibrationVerdict verdict);
// The score of the answers by the scoring above.
int CalibrationScore(const ConfidenceCounts& counts);

// An answer the student was sure of and got wrong, with the task to go back to.
struct SureButWrong {
    bool preTest = false;
    qint32 skillId = 0;
    QString skillName;
    qint32 taskId = 0;
    qint32 taskNumber = 0;
    QString taskName;
    qint32 questionId = 0;
    QString questionName;
};

// The calibration of one test's answers below a course object (the object itself for a
// task), read from a journal.
struct CalibrationReport {
    ConfidenceCounts preTest;
    ConfidenceCounts postTest;
    // The pretest's, then the post-test's, each in the order of goals, skills and tasks.
    QList<SureButWrong> sureButWrong;
};
// False when the journal could not be read (reported); a journal without the Confidence
// column counts every answer as not recorded.
bool CalibrationRead(Database* db, const TreeObject* object, CalibrationReport& report);
