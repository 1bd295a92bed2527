#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/files/Paths.h"

// The attribute bits of a directory search. An entry is found when its hidden, system and
// directory bits all lie in the search's mask; read-only, volume and archive never exclude.
enum FileAttr : int {
    faReadOnly = 1,
    faHidden = 2,  // a name beginning with "."
    faSysFile = 4, // neither a regular file nor a folder: FIFO, socket, device, broken link
    faVolumeID = 8,
    faDirectory = 16, // a folder, also through a link
    faArchive = 32,
    faAnyFile = 63,
};

struct DirEntry {
    // The stored bytes of the name: what the entry is opened by.
    QByteArray RawName;
    // faHidden, faSysFile and faDirectory as found.
    int Attr = 0;
    // False when the stored name is not valid UTF-8: Name then names no file, or another one.
    bool ValidName = true;

    // The name as shown, with U+FFFD in place of bytes that are not UTF-8 (DecodedName): made
    // when asked for, since a large folder's entries would hold it twice.
    QString Name() const { return DecodedName(RawName); }

    // A regular file (after following links): the only kind of entry that is ever opened.
    bool Openable() const { return (Attr & (faSysFile | faDirectory)) == 0; }
};

// The entries of one folder whose names match a pattern: the folder, one "/", and a name in
// which "*" stands for any run of characters and "?" for one, letter case ignored. "." and ".."
// never match. The folder is read once, with readdir, so that names that are not valid UTF-8
// are found too. The result comes in natural name order (case ignored, runs of digits by
// value, ties by the stored bytes), the same on every run. A folder that cannot be read gives
// nothing. Safe to call from any thread.
std::vector<DirEntry> DirSearch(const QString &pattern, int attributes);

// Whether DirSearch would find an entry: the folder is read up to the first that matches, and
// nothing is sorted.
bool DirHolds(const QString &pattern, int attributes);

// Whether name matches a pattern of "*" and "?" (no folder part), letter case ignored.
bool MatchesMask(const QString &name, const QString &mask);
