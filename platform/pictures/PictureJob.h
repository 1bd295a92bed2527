#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "platform/pictures/ListedFiles.h"
#include "platform/pictures/PictureFile.h"

class FolderHandle;

// The files of one load, in the gallery's order from its entry First on: shared by the jobs
// that read them, never changed once made.
struct PictureList {
    std::shared_ptr<const FolderHandle> folder;
    PackedNames names; // as the folder gave them
    // The listing found the entry a regular file: no other entry is ever opened.
    std::vector<bool> openable;
    int first = 0;

    PicturePath PathOf(int entry) const;
};

// What a reading thread is asked to do for one entry of a gallery, and all it knows of it.
struct PictureJob {
    enum class Kind : quint8 {
        Find,  // what the file holds, with its pixels when the load's rule keeps them
        Read,  // the pixels of a picture found before, which the file must still hold
        Scale, // a picture in memory, scaled down
    };
    Kind kind = Kind::Find;
    int entry = -1;
    std::shared_ptr<const PictureList> list;
    // Read: what the load found, but the pixels; Scale: the pixels to scale.
    PictureRead found;
    // Read and Scale: the picture to fill, made in the budget. A Read without one makes its
    // own, of the size given, beyond the budget.
    QImage target;
    QSize size;
};

// What a reading thread hands back for a job.
struct PictureResult {
    enum class Outcome : quint8 {
        Found,      // Find: read holds what was found, and the pixels kept, if any
        Unreadable, // Find: no picture
        Pixels,     // Read, Scale: the pixels, in read
        Changed,    // Read: the file is not the one the load read
        NotRead,    // Read: stopped, or no memory for it
    };
    int entry = -1;
    PictureJob::Kind kind = PictureJob::Kind::Find;
    Outcome outcome = Outcome::NotRead;
    bool kept = false; // the pixels are in the budget's memory
    PictureRead read;
};
