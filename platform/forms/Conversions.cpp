/*
 * Converts between text and 32-bit whole numbers. Parse steps over blanks, a sign and a "$" in
 * that order, then builds the magnitude through DigitValue and gives no value at the first
 * character that does not fit. StrToInt turns that into an Exception quoting the text.
 */
#include "platform/forms/Conversions.h"

#include <optional>

#include "platform/forms/Exception.h"

namespace {

// Only ASCII digits count: QChar::isDigit() would take digits of other scripts too.
std::optional<int> DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // 16 lies outside both bases, so a character that matches no range is refused below.
    int value = 16;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    if (value >= base)
        return std::nullopt;
    return value;
}

std::optional<qint32> Parse(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    // Decimal must fit the signed range; hexadecimal may use all 32 bits ("$FFFFFFFF" is -1).
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const std::optional<int> digit = DigitValue(text[i], base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * base + quint64(*digit);
        // Testing after each digit keeps the next product well within 64 bits, however long the
        // text.
        if (magnitude > limit)
            return std::nullopt;
    }
    const quint32 bits = quint32(magnitude);
    // Unsigned subtraction wraps, so "-2147483648" needs no signed negation that would overflow,
    // and "-$1" gives -1.
    return qint32(negative ? 0u - bits : bits);
}

} // namespace

qint32 StrToInt(const QString &text)
{
    const std::optional<qint32> value = Parse(text);
    if (!value)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

QString IntToStr(qint32 value)
{
    return QString::number(value);
}
