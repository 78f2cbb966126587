/*
 * Holds one shared QuestionExchangeValues that the test engine fills before a question window
 * opens and the window's answer handlers write back into, plus the student's show-answer choice.
 */
#include "tutor/QuestionExchange.h"

#include "students/Student.h"
#include "students/Workshop.h"

QuestionExchangeValues& QuestionExchange()
{
    static QuestionExchangeValues values;
    return values;
}

void QuestionAnswered(int response, qint16 chosen)
{
    QuestionExchange().dialogResult = response;
    QuestionExchange().answer = chosen;
}

void QuestionAnsweredText(int response, const QString& typed)
{
    QuestionExchange().dialogResult = response;
    QuestionExchange().name = typed;
}

void QuestionKeepShowAnswer(bool show)
{
    if (Student* student = Workshop().CurrentStudent.get())
        student->ShowAnswer = show;
}
