// Text to whole numbers and back, by the rules the viewing dialog's boxes are read with.

#include <QtTest>

#include "platform/forms/Conversions.h"
#include "platform/forms/Exception.h"

// Runs StrToInt over a table of texts and checks both the number it gives and the error it throws,
// then sends numbers through IntToStr and back. Each data method fills the rows that the test
// method of the same name fetches, so the column names and types must agree between the two.
// Rejected rows carry 0 as value and stored, which are never compared because the exception skips
// those checks.
class tst_Conversions : public QObject
{
    Q_OBJECT

private slots:
    void strToInt_data();
    void strToInt();
    void intToStrReadsBack_data();
    void intToStrReadsBack();
};

void tst_Conversions::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("value");
    // Narrowing to qint16 keeps the low 16 bits and reads the top one as the sign, so a text can
    // be valid and still be stored as another number.
    QTest::addColumn<qint16>("stored"); // what a 16-bit layout parameter keeps

    QTest::newRow("plain decimal") << "12" << true << 12 << qint16(12);
    QTest::newRow("leading blank skipped") << " 12" << true << 12 << qint16(12);
    QTest::newRow("several leading blanks") << "   7" << true << 7 << qint16(7);
    QTest::newRow("trailing blank is an error") << "12 " << false << 0 << qint16(0);
    QTest::newRow("empty is an error") << "" << false << 0 << qint16(0);
    QTest::newRow("blanks only are an error") << "   " << false << 0 << qint16(0);
    QTest::newRow("hexadecimal upper case") << "$1F" << true << 31 << qint16(31);
    QTest::newRow("hexadecimal lower case") << "$1f" << true << 31 << qint16(31);
    QTest::newRow("hexadecimal after a sign") << "-$10" << true << -16 << qint16(-16);
    QTest::newRow("dollar alone is an error") << "$" << false << 0 << qint16(0);
    QTest::newRow("hex digit in decimal is an error") << "1F" << false << 0 << qint16(0);
    QTest::newRow("minus") << "-5" << true << -5 << qint16(-5);
    QTest::newRow("plus") << "+7" << true << 7 << qint16(7);
    QTest::newRow("sign alone is an error") << "-" << false << 0 << qint16(0);
    QTest::newRow("blank after the sign is an error") << "- 5" << false << 0 << qint16(0);
    QTest::newRow("two signs are an error") << "--5" << false << 0 << qint16(0);
    QTest::newRow("leading zeros") << "007" << true << 7 << qint16(7);
    // 2147483647 is 0x7FFFFFFF; its low 16 bits are all ones, which a qint16 reads as -1.
    QTest::newRow("largest 32-bit value") << "2147483647" << true << 2147483647 << qint16(-1);
    QTest::newRow("one past the 32-bit range") << "2147483648" << false << 0 << qint16(0);
    // The value is written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied. Its low 16 bits are all zero, hence the stored 0.
    QTest::newRow("smallest 32-bit value")
        << "-2147483648" << true << qint32(-2147483647 - 1) << qint16(0);
    QTest::newRow("one below the 32-bit range") << "-2147483649" << false << 0 << qint16(0);
    QTest::newRow("many digits overflow") << "99999999999999999999" << false << 0 << qint16(0);
    // Hexadecimal digits fill the bit pattern, sign bit included, so eight F digits give -1, while
    // the decimal 2147483648 is out of range.
    QTest::newRow("all 32 hexadecimal bits") << "$FFFFFFFF" << true << -1 << qint16(-1);
    QTest::newRow("33 hexadecimal bits") << "$100000000" << false << 0 << qint16(0);
    QTest::newRow("exponent is an error") << "1e3" << false << 0 << qint16(0);
    QTest::newRow("decimal point is an error") << "1.5" << false << 0 << qint16(0);
    QTest::newRow("C hexadecimal is an error") << "0x10" << false << 0 << qint16(0);
    QTest::newRow("leading tab is an error") << "\t12" << false << 0 << qint16(0);
    // These two characters are Arabic-Indic digits, which Unicode-aware digit tests such as
    // QChar::isDigit accept.
    QTest::newRow("digits of another script are an error")
        << QStringLiteral("\u0661\u0662") << false << 0 << qint16(0);
    // 70000 - 65536 = 4464.
    QTest::newRow("70000 keeps its low 16 bits") << "70000" << true << 70000 << qint16(4464);
    // 40000 is above 32767, so it is stored as 40000 - 65536 = -25536.
    QTest::newRow("40000 wraps negative") << "40000" << true << 40000 << qint16(-25536);
}

void tst_Conversions::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint32, value);
    QFETCH(qint16, stored);

    try {
        const qint32 result = StrToInt(text);
        // Reached only when no exception came, so a row marked invalid fails here and reports the
        // number it was given.
        QVERIFY2(valid, qPrintable(QStringLiteral("accepted, gave %1").arg(result)));
        QCOMPARE(result, value);
        QCOMPARE(qint16(result), stored);
    } catch (const Exception &e) {
        QVERIFY2(!valid, qPrintable(e.Message()));
        // The message quotes the text exactly as passed in, blanks included: "12 " appears with
        // its trailing blank.
        QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void tst_Conversions::intToStrReadsBack_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("three digits") << 128 << "128";
    QTest::newRow("negative") << -5 << "-5";
    QTest::newRow("largest 16-bit") << 32767 << "32767";
    QTest::newRow("smallest 16-bit") << -32768 << "-32768";
    QTest::newRow("smallest 32-bit") << qint32(-2147483647 - 1) << "-2147483648";
}

void tst_Conversions::intToStrReadsBack()
{
    QFETCH(qint32, value);
    QFETCH(QString, text);

    QCOMPARE(IntToStr(value), text);
    // Comparing the text alone would not show that StrToInt takes everything IntToStr writes; the
    // smallest 32-bit value is the row most likely to break this.
    QCOMPARE(StrToInt(IntToStr(value)), value);
}

QTEST_APPLESS_MAIN(tst_Conversions)
#include "tst_conversions.moc"
