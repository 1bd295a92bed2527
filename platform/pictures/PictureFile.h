#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QImage>
#include <QString>

#include "platform/files/RegularFile.h"

class FolderHandle;
class MemoryAccount;

// Reads a picture file as its name's extension says (PictureFormats, letter case ignored);
// nothing else is ever decoded. Only a regular file is opened: a FIFO or device named like a
// picture never is. Returns a null image on any failure. Safe to call from any thread. The
// path is text here, as a tool names its file; ReadPicture takes any name.
QImage ReadPictureFile(const QString &path);

// What reading a picture file found: the picture's size and format and the file's identity,
// its length among it, all empty when it cannot be read, and its pixels unless they were left
// in the file.
struct PictureRead {
    QImage pixels;
    FileIdentity identity; // of the file read, as it was opened
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    bool plain = false; // a plain bitmap: its pixels can be read at any time, and cannot fail

    bool Readable() const { return size.isValid(); }
};

// Where a reader puts the pixels it decodes: a picture of the size and format found, or a null
// image when they are not to be kept. It is told what the file was found to hold before the
// pixels are read. It may instead give a smaller picture, of format ARGB32_Premultiplied
// whatever the format found, no wider and no higher than the size found: the reader then
// scales the picture into it as an area average (PictureScaler), row band by row band while
// it reads a bitmap's rows, so that the picture is never held at full size, and once after
// decoding for a PNG. A picture of any other size or format is not filled, and the read
// returns no pixels.
using PictureTarget = std::function<QImage(const PictureRead &found)>;

// What a reader reads of a file first: a bitmap's headers and largest colour table, and a
// small picture whole.
inline constexpr qint64 PictureHeadBytes = 4096;

// A reading thread's buffer, kept from one file to the next: one allocated and freed for each
// file costs page faults, and for a large file calls to the system that stall every other
// thread.
class ReadBuffer
{
public:
    static constexpr qint64 Capacity = 256 * 1024;
    ReadBuffer() : m_bytes(std::make_unique_for_overwrite<char[]>(Capacity)) {}
    char *Data() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
};

// A picture file: a name in a folder held open, or a path when there is no folder.
struct PicturePath {
    const FolderHandle *folder = nullptr;
    QByteArray name;
    bool listedRegular = false; // the folder's listing found it a regular file

    // As messages show it.
    QString Shown() const;
};

// Reads a picture file as ReadPictureFile does, its pixels into the picture that target gives,
// which is asked once at most. An uncompressed bitmap without alpha whose header is sound
// and whose file holds every row is not decoded at all when target gives no picture: its
// header tells its size and format. Every other picture is decoded, so that one that cannot
// be read is known, but its pixels are kept only in the picture that target gives. Once stop
// turns true, a plain bitmap's rows not yet read are left in the file: its pixels are dropped
// and what its header tells stays. What it allocates besides the target's picture is made in
// memory's room, when given, and a picture larger than memory's PictureLimit is not read.
// Safe to call from any thread, each with a buffer of its own. A path is the bytes the system
// names the file by, which need not be UTF-8.
PictureRead ReadPicture(const PicturePath &path, ReadBuffer &buffer, const PictureTarget &target,
                        const std::atomic<bool> *stop = nullptr, MemoryAccount *memory = nullptr);
PictureRead ReadPicture(const QByteArray &path, ReadBuffer &buffer, const PictureTarget &target,
                        const std::atomic<bool> *stop = nullptr, MemoryAccount *memory = nullptr);
