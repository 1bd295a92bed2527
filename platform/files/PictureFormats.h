#pragma once

#include <QString>
#include <QStringView>

// How the files of a format are read.
enum class PictureReading {
    // The program's own bitmap decoder; a PNG inside goes to Qt's PNG reader, a JPEG inside
    // is not read.
    Bitmap,
    // The image that the icon's directory points to, a bitmap decoded as above or a PNG read
    // by Qt's PNG reader; a file that is a PNG as a whole, as many icons are, goes to Qt's
    // PNG reader too.
    Icon,
};

// A file type the program reads, known by its name's extension alone: no file is read as
// what its content claims.
struct PictureFormat {
    const char *Ext;  // with its dot, as the file type's search pattern ends
    const char *Kind; // what the load dialog calls the files of the type
    const char *One;  // what a message calls one such file
    PictureReading Reading;
};

// Every format the program reads, in the load dialog's order; the first is the type a load
// starts at. A file of any other type is never decoded.
inline constexpr PictureFormat PictureFormats[] = {
    {".bmp", "Bitmaps", "a bitmap", PictureReading::Bitmap},
    {".ico", "Icons", "an icon", PictureReading::Icon},
};

// The format of a file whose name ends in its extension, letter case ignored, as the search
// pattern matches it; nullptr for a name of any other type.
const PictureFormat *FormatOf(QStringView name);

// The search pattern of the files whose names end in ext: "*" and ext.
QString PatternOf(const QString &ext);

// The load dialog's filter: each format's kind and its pattern, "|" between them all.
QString FormatFilter();

// The formats as a message names them: "a bitmap (.bmp) or an icon (.ico)".
QString FormatNames();
