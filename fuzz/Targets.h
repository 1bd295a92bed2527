#pragma once

#include <cstring>

#include <QByteArrayView>
#include <QString>

// One entry function per way bytes enter the program, called by the libFuzzer programs and by
// the test that replays what once made them fail. Each returns what went wrong, or an empty
// string; memory errors are the sanitizers' to report.

// The bytes as a cell's picture file named *.bmp or *.ico: read, then painted as a cell
// paints it, at its own size and scaled down.
QString FuzzBitmap(QByteArrayView bytes);
QString FuzzIcon(QByteArrayView bytes);

// The bytes as a *.bmp file, read by our decoder and by Qt's reader: where Qt's reader is
// right (8-bit channels, uncompressed, RLE8 and RLE4), both give the same pixels.
QString FuzzBitmapAgainstQt(QByteArrayView bytes);

// The bytes as the settings file, then after each zero byte the section, the key and the value
// to write (by default Editor, Name and gimp): a write keeps every other line byte for byte
// and reads back, a second one changes nothing, and a failed one changes nothing either.
QString FuzzSettings(QByteArrayView bytes);

// The editor program's path, its own words and the picture's path (any bytes), separated by
// zero bytes: the command that Setup would hold for them starts exactly that program with
// those words.
QString FuzzCommand(QByteArrayView bytes);

struct FuzzTarget {
    const char *name; // as in fuzz/corpus/<name>/ and fuzz/regressions/<name>/
    QString (*run)(QByteArrayView bytes);
};

inline constexpr FuzzTarget FuzzTargets[] = {{"bmp", FuzzBitmap},
                                             {"ico", FuzzIcon},
                                             {"bmpqt", FuzzBitmapAgainstQt},
                                             {"settings", FuzzSettings},
                                             {"command", FuzzCommand}};

inline const FuzzTarget *FindFuzzTarget(const char *name)
{
    for (const FuzzTarget &target : FuzzTargets)
        if (std::strcmp(target.name, name) == 0)
            return &target;
    return nullptr;
}
