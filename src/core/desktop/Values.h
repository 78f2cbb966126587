#pragma once

#include <QtGlobal>

// `whenTrue` when the flag is set, else `whenFalse`.
template <typename T>
T UtilsIIf(bool flag, const T& whenTrue, const T& whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

// The larger (smaller) of two numbers, rounded to a whole number and held within the
// 16-bit range -32768 to 32767.
qint16 UtilsMax(double a, double b);
qint16 UtilsMin(double a, double b);
