#pragma once

#include <QByteArray>

struct IconDirectory {
    int count = 0; // the entries that the file really holds
    int best = 0;  // the one to show
    // Where the one to show lies in the file.
    qint64 bestAt = 0;
    qint64 bestSize = 0;
};

// Reads an icon file's directory within the file's own bytes, whatever count its header
// claims: the directory ends where the first image's data begins. The one to show is the
// 32 x 32 image with the most colours, else the largest, the first of equals; an entry whose
// fields no image could have ranks below every other.
IconDirectory ScanIconDirectory(const QByteArray &file);
