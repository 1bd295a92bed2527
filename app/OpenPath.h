#pragma once

#include <memory>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QFuture>
#include <QString>

#include "platform/pictures/ListedFiles.h"

class TMainForm;

// A folder or picture named from outside the program (its command line, a drop from a file
// manager), as the load that shows it: the folder, as the system names it; its file type;
// and the stored name of the picture to frame, none for a folder.
struct PathToOpen {
    QString Folder;
    QString Ext;
    QByteArray Picture;
};

// What a path names: a folder, loaded as the first of PictureFormats that it holds (bitmaps,
// or icons when it holds icons and no bitmaps), as the first when it holds none; or a file
// of one of the formats (any letter case), its folder loaded with its type. Anything else
// raises "Unable to open PATH: reason", as is a folder whose name is not UTF-8. The path is
// the bytes the system names it by, which need not be UTF-8; a relative one starts at the
// current directory.
PathToOpen ResolvePath(const QByteArray &path);

// What a path names, and its folder's files of its type, listed in their order and packed as a
// load keeps them: all that opening it needs of the file system before the window does
// anything, so that it can be found while the window starts. Safe on any thread; raises as
// ResolvePath does.
struct ListedPath {
    QByteArray Path;
    PathToOpen Target;
    ListedFiles Files;
};
ListedPath ListPath(const QByteArray &path);
// ListPath on a thread of its own, whose end the destructor waits for, half a second at most: a
// listing that a disk holds for ever is left to end with the process, which it must not hold.
class BackgroundListing
{
public:
    explicit BackgroundListing(const QByteArray &path);
    ~BackgroundListing();
    BackgroundListing(const BackgroundListing &) = delete;
    BackgroundListing &operator=(const BackgroundListing &) = delete;

    QFuture<ListedPath> Future() const { return m_future; }

private:
    struct Listing; // what the thread owns with this, and keeps should this go first
    std::shared_ptr<Listing> m_listing;
    QFuture<ListedPath> m_future;
    std::thread m_thread;
};

// Loads what a path names as Load and OK would, the folder becoming the current directory and
// the load dialog's next folder, and puts the focus frame on its picture, in view. A path
// that names nothing to show raises the error and leaves the gallery as it was.
void OpenPath(TMainForm &form, const QByteArray &path);
void OpenListed(TMainForm &form, ListedPath listed);

// OpenListed once the window is first on the screen and the path listed, the window going on
// meanwhile: a load paints its first screen while it goes on, which only shows on a window
// already there. Its pictures are read from the listing's end on, while the window shows.
void OpenWhenShown(TMainForm &form, QFuture<ListedPath> listing);

// Lets a file manager's folder or picture be dropped on the window, opened as OpenPath does;
// of several, the first.
void AcceptDroppedPaths(TMainForm &form);
