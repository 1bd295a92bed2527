#include "app/PictureDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QObject>

#include "app/Main.h"
#include "platform/files/Paths.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

void Drag(TMainForm &form, TControl *picture)
{
    for (const TCombo *cell : std::as_const(form.Combos)) {
        if (&cell->_Image != picture)
            continue;
        auto *mime = new QMimeData;
        // The URL keeps every byte of a name that is not UTF-8; the text is the path as shown.
        mime->setUrls({FileUrl(form.CellFile(*cell))});
        mime->setText(form.CellPath(*cell));
        // The gallery is the drag's source, by which the window knows its own drags; the
        // platform deletes the drag once it is over.
        auto *drag = new QDrag(form.Display);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        return;
    }
}

} // namespace

void LetPicturesBeDragged(TMainForm &form)
{
    QObject::connect(form.Display, &TScrollBox::DragStarted, &form,
                     [&form](TControl *picture) { Drag(form, picture); });
}
