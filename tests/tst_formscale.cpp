// One scale for all forms: a 120-ppi design pixel is a logical pixel, a 96-ppi form grows by
// 1.25 in its places, sizes and fonts.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "platform/forms/FormScale.h"

class tst_FormScale : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
    void rects_data();
    void rects();
    void form();
};

void tst_FormScale::lengths_data()
{
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("logical");

    QTest::newRow("120 ppi is taken pixel for pixel") << 120 << 17 << 17;
    QTest::newRow("96 ppi: 11 pixels grow to 13.75, rounded to 14") << 96 << 11 << 14;
    QTest::newRow("96 ppi: 13 grows to 16.25, rounded to 16") << 96 << 13 << 16;
    QTest::newRow("96 ppi: a half rounds up") << 96 << 2 << 3;
    QTest::newRow("96 ppi: a negative length scales as its positive") << 96 << -2 << -3;
    QTest::newRow("96 ppi: zero stays") << 96 << 0 << 0;
}

void tst_FormScale::lengths()
{
    QFETCH(int, ppi);
    QFETCH(int, design);
    QFETCH(int, logical);

    QCOMPARE(FormScale(ppi).Of(design), logical);
}

void tst_FormScale::rects_data()
{
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QRect>("logical");

    QTest::newRow("the load path dialog's OK button")
        << QRect(8, 224, 80, 27) << QRect(10, 280, 100, 34);
    // Two controls side by side at 0 and 2, each 2 wide: at 0 to 3 and 3 to 5.
    QTest::newRow("edges scale, so that neighbours still touch")
        << QRect(2, 0, 2, 2) << QRect(3, 0, 2, 3);
}

void tst_FormScale::rects()
{
    QFETCH(QRect, design);
    QFETCH(QRect, logical);

    QCOMPARE(FormScale(96).Of(design), logical);
    QCOMPARE(FormScale(120).Of(design), design);
}

void tst_FormScale::form()
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form"));
    form.resize(351, 260);
    QFont formFont = form.font();
    formFont.setPixelSize(11);
    form.setFont(formFont);
    auto *button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("OKBtn"));
    button->setGeometry(8, 224, 80, 27);
    auto *group = new QGroupBox(&form);
    group->setObjectName(QStringLiteral("Group"));
    group->setGeometry(24, 24, 145, 137);
    auto *label = new QLabel(group);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(10, 10, 40, 20);
    QFont labelFont = label->font();
    labelFont.setPixelSize(17);
    label->setFont(labelFont);
    auto *pointed = new QLabel(&form);
    pointed->setObjectName(QStringLiteral("Pointed"));
    QFont points = pointed->font();
    points.setPointSize(8);
    pointed->setFont(points);

    FormScale(96).Apply(form);
    QCOMPARE(form.size(), QSize(439, 325));
    QCOMPARE(form.font().pixelSize(), 14);
    QCOMPARE(button->geometry(), QRect(10, 280, 100, 34));
    // A control inside another is placed in its parent's scaled coordinates.
    QCOMPARE(group->geometry(), QRect(30, 30, 181, 171));
    QCOMPARE(label->geometry(), QRect(13, 13, 50, 25));
    // Its own font scales once, not once more with its parent's.
    QCOMPARE(label->font().pixelSize(), 21);
    // A font that follows its parent's follows it, one in points keeps its points.
    QCOMPARE(button->font().pixelSize(), 14);
    QCOMPARE(pointed->font().pointSize(), 8);
}

QTEST_MAIN(tst_FormScale)
#include "tst_formscale.moc"
