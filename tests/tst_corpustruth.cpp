// The public corpus as read, pixel for pixel against reference pictures that independent
// decoders made (tests/references/README.md says how).

#include <QtTest>

#include "Corpus.h"
#include "PixelDifference.h"
#include "platform/pictures/PictureFile.h"

namespace {

QString Reference(const QString &sub, const QString &name)
{
    return QStringLiteral(VISTARO_REFERENCES "/%1/%2.png").arg(sub, QFileInfo(name).baseName());
}

} // namespace

class tst_CorpusTruth : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
};

void tst_CorpusTruth::corpus_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("mustShow");
    for (const QString sub : {"g", "q", "b"}) {
        const QDir dir(CorpusFolder(sub));
        const QStringList names = dir.entryList({"*.bmp"}, QDir::Files);
        if (names.isEmpty())
            QFAIL(qPrintable(QStringLiteral("no bitmaps in %1").arg(dir.path())));
        for (const QString &name : names) {
            const QString reference = Reference(sub, name);
            // A bad file may be shown or not; a good or questionable one with a reference must
            // be.
            QTest::newRow(qPrintable(sub + QLatin1Char('/') + name))
                << dir.filePath(name) << (QFileInfo::exists(reference) ? reference : QString())
                << (sub != QLatin1String("b") && QFileInfo::exists(reference));
        }
    }
}

void tst_CorpusTruth::corpus()
{
    QFETCH(QString, path);
    QFETCH(QString, reference);
    QFETCH(bool, mustShow);
    const QImage picture = ReadPictureFile(path);
    if (reference.isEmpty()) {
        // Only a JPEG inside a bitmap, which is never decoded, and bad files lack one.
        if (path.endsWith(QLatin1String("rgb24jpeg.bmp")))
            QVERIFY(picture.isNull());
        return;
    }
    if (picture.isNull()) {
        QVERIFY2(!mustShow, "blank");
        return;
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(PixelDifference(picture, expected), QString());
}

QTEST_MAIN(tst_CorpusTruth)
#include "tst_corpustruth.moc"
