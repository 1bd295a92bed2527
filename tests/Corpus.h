#pragma once

#include <QDir>
#include <QString>
#include <QTest>

// The public picture corpus lies outside the repository, where the CMake cache variable
// VISTARO_CORPUS_DIR says; a clone on its own has none.
inline QString CorpusFolder(const QString &sub)
{
    return QStringLiteral(VISTARO_CORPUS_DIR "/bmpsuite/") + sub;
}

// At the start of a test's _data function: without the corpus the test is skipped, not failed.
#define SKIP_WITHOUT_CORPUS()                                                                      \
    do {                                                                                           \
        if (!QDir(CorpusFolder(QString())).exists())                                               \
            QSKIP("no picture corpus at " VISTARO_CORPUS_DIR                                       \
                  "; set the CMake cache variable VISTARO_CORPUS_DIR to its folder");              \
    } while (false)
