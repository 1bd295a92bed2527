#pragma once

// What the gallery holds of one picture. Each picture has one, kept by the store and changed
// only through GalleryPictures, with the thread named:
//   Unread     -> SizeKnown   the load takes the entry while a worker still reads its pixels
//                             (user-interface thread)
//   Unread     -> InMemory    the load takes the entry with its pixels (user-interface thread)
//   Unread     -> LeftInFile  the load takes the entry without pixels, for want of room or
//                             because it lies beyond the screens read ahead (user-interface)
//   Unread     -> Unreadable  the load found no picture (user-interface thread)
//   SizeKnown  -> InMemory    the load ends and hands over the pixels its workers read, or
//   SizeKnown  -> LeftInFile  none (user-interface thread)
//   InMemory   -> Kept        the load ends with the picture on the first screen (user-interface)
//   InMemory   -> LeftInFile  a paint needs the room (user-interface thread)
//   LeftInFile -> Reading     a paint reads it again (user-interface thread)
//   Reading    -> InMemory    the read ended with room to keep it, or
//   Reading    -> LeftInFile  without, or
//   Reading    -> Changed     it found the file not what the load saw (user-interface thread,
//                             within the paint's wait, or through the event loop after it)
// Changed and Unreadable paint blank until the next load.
enum class PictureState {
    Unread,
    SizeKnown,
    InMemory,
    Kept,
    LeftInFile,
    Reading,
    Changed,
    Unreadable
};
