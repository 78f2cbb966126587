#pragma once

#include <QString>
#include <QStringList>

constexpr qint16 QUESTION_TRUE_FALSE = 1;
constexpr qint16 QUESTION_MULTI_CHOICE = 2;
constexpr qint16 QUESTION_SHORT_ANSWER = 3;

constexpr qint16 RESPONSE_SURE = 0;
constexpr qint16 RESPONSE_UNSURE = 1;
constexpr qint16 RESPONSE_SKIP = 2;
constexpr qint16 RESPONSE_SKIP_ALL = 3;
// No response button was pressed (the window was closed some other way).
constexpr qint16 RESPONSE_NONE = -1;

// What the test engine hands a question window and gets back from it.
struct QuestionExchangeValues {
    QString name;       // in: the question's name; out (short answer): the text typed
    QString question;
    QString annotation;
    QString position;   // " (3 of 5)"
    QString correctText;
    QString initialText;
    qint16 answer = 0;  // in: the right number; out: the number chosen, -1 for none
    QStringList choices;
    bool pretest = false;
    // 2 while loading, 1 once laid out; once the window is up the tutor sets it to
    // RESPONSE_NONE, and a response button sets the response (0 to 3).
    int dialogResult = 2;
};

QuestionExchangeValues& QuestionExchange();

// A question window's response (RESPONSE_*), with the number chosen (-1 for none) or
// the text typed into a short answer.
void QuestionAnswered(int response, qint16 chosen);
void QuestionAnsweredText(int response, const QString& typed);
// The student's choice to see the right answer after each post-test question.
void QuestionKeepShowAnswer(bool show);
