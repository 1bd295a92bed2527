// Every input that once made a fuzz target fail, replayed through the same entry function.

#include <QDir>
#include <QFile>
#include <QtTest>

#include "fuzz/Targets.h"

class tst_FuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

// Makes one row for each file in a target's folder, tagged like "bmp/name", so a failure names the
// input behind it. A target without a folder adds no rows, as entryList is then empty.
void tst_FuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("input");
    for (const FuzzTarget &target : FuzzTargets) {
        const QDir found(QStringLiteral(VISTARO_FUZZ_REGRESSIONS "/") + target.name);
        for (const QString &name : found.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(target.name, name)))
                << QString::fromLatin1(target.name) << found.filePath(name);
    }
}

void tst_FuzzRegressions::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, input);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An empty file would replay nothing of the failure it was kept for.
    QVERIFY(!bytes.isEmpty());
    // The lookup cannot give null here, since the names come from FuzzTargets itself.
    QCOMPARE(FindFuzzTarget(qPrintable(target))->run(bytes), QString());
}

QTEST_MAIN(tst_FuzzRegressions)
#include "tst_fuzzregressions.moc"
