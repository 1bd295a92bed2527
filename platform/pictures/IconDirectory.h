#pragma once

#include <functional>

#include <QByteArray>

struct IconDirectory {
    int count = 0; // the entries whose images are in the file and begin as images do
    int best = 0;  // the one to show
    // Where the one to show lies in the file.
    qint64 bestAt = 0;
    qint64 bestSize = 0;
};

// Up to length bytes of a file from offset on, fewer at its end.
using FileBytes = std::function<QByteArray(qint64 offset, qint64 length)>;

// Reads an icon file of fileSize bytes's directory within the file's own bytes, whatever count
// its header claims: the directory ends where the first image's data begins. Reads the
// directory and the first bytes of each image, nothing more. The one to show is the 32 x 32
// image with the most colours, else the largest, and of the largest the one with the most
// colours, the first of equals; an entry whose fields no image could have ranks below every
// other. An entry whose image lies beyond the file, cannot be read or begins as no PNG or
// bitmap does is passed over, and the others are still considered.
IconDirectory ScanIconDirectory(qint64 fileSize, const FileBytes &bytes);
