#include "tutor/QuestionExchange.h"

QuestionExchangeValues& QuestionExchange()
{
    static QuestionExchangeValues values;
    return values;
}
