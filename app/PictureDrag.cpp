#include "app/PictureDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

void Drag(TMainForm &form, TControl *picture)
{
    for (const TCombo *cell : std::as_const(form.Combos)) {
        if (cell->_Image.get() != picture)
            continue;
        const QString path = form.CellPath(*cell);
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        mime->setText(path);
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
