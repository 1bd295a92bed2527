#pragma once

#include <QString>
#include <QtGlobal>

// Text to a whole number: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after. Anything else, or a value beyond 32 bits, throws
// Exception("'text' is not a valid integer value").
qint32 StrToInt(const QString &text);

// A whole number in decimal: a minus sign for negative values, no leading zeros or blanks.
QString IntToStr(qint32 value);
