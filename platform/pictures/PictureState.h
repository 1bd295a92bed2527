#pragma once

#include <QtGlobal>

// What the gallery holds of one picture: one value for each entry, in the store's table,
// changed only on the user-interface thread, by the store (PictureStore), from a reading
// thread's result or for a paint; the function that makes each change in brackets:
//   Listed     -> Unreadable  the load's Find found no picture                     (Apply)
//   Listed     -> InFile      found its size; its pixels are left in the file      (Apply)
//   Listed     -> InMemory    found it with its pixels, within the load's room     (Apply)
//   InFile     -> Reading     a job reads its pixels: for the load's first screens
//                             (ReadAhead), a paint (Paint), or the screens next to
//                             the one painted (ReadNear)
//   InMemory   -> Reading     its copy is larger than it is painted: a job scales
//                             it down                                              (Paint)
//   InMemory   -> InFile      its copy is smaller than it is painted, or another
//   Kept       -> InFile      picture needs the room (Kept only for the first)     (Drop)
//   Reading    -> InMemory    read, or scaled, into the budget's memory            (Apply)
//   Reading    -> Passing     read with no room in the budget                      (Apply)
//   Reading    -> InFile      the read was stopped, or found no memory             (Apply)
//   Reading    -> Changed     the file is not the one the load read                (Apply)
//   InMemory   -> Kept        on the load's first screen: stays in memory          (Keep)
//   Passing    -> InFile      painted once (Pixels), or left unpainted by the
//                             paint after the one it came for                      (BeginPaint)
// Unreadable and Changed paint blank until the next load. Pixels are held for an entry in
// InMemory, Kept and Passing only.
enum class PictureState : quint8 {
    Listed,
    Unreadable,
    InFile,
    Reading,
    InMemory,
    Kept,
    Passing,
    Changed
};
