#include "app/PictureMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "app/FolderShow.h"
#include "app/Main.h"
#include "platform/forms/ErrorBox.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

bool IsMenuKey(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier)
           || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

} // namespace

PictureMenu::PictureMenu(TMainForm &form) : m_form(form)
{
    form.Display->installEventFilter(this);
    form.Display->viewport()->installEventFilter(this);
}

bool PictureMenu::eventFilter(QObject *watched, QEvent *event)
{
    TScrollBox *gallery = m_form.Display;
    if (event->type() == QEvent::ContextMenu) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        // The keyboard's requests are taken as keys, below, on the framed picture; some
        // systems send one of these as well, for wherever the pointer happens to be.
        if (request->reason() != QContextMenuEvent::Mouse)
            return false;
        // ControlAt is given viewport coordinates, so the position of a request that reached the
        // gallery itself is mapped first.
        const QPoint pos = watched == gallery->viewport()
                               ? request->pos()
                               : gallery->viewport()->mapFrom(gallery, request->pos());
        // A caption takes the click, as it takes a left one, and has no menu.
        if (TControl *picture = gallery->ControlAt(pos); picture && picture->OnClick)
            Run(picture, request->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == gallery
        && IsMenuKey(*static_cast<QKeyEvent *>(event))) {
        TControl *picture = gallery->Current();
        if (!picture)
            return false;
        // Scrolls before the position is worked out, as ToContent gives the content point now at
        // the viewport's corner. With that corner at y 400, a picture centred at content y 500
        // gets its menu at viewport y 100.
        gallery->ScrollToShow(picture);
        const QPoint content = picture->BoundsRect().center();
        Run(picture, gallery->viewport()->mapToGlobal(content - gallery->ToContent({0, 0})));
        return true;
    }
    return false;
}

void PictureMenu::Run(TControl *picture, QPoint pos)
{
    QMenu menu(m_form.Display);
    QAction *copy = menu.addAction(QStringLiteral("&Copy path"));
    QAction *edit = menu.addAction(QStringLiteral("Open in &editor"));
    QAction *show = menu.addAction(QStringLiteral("Show in &folder"));
    // The first item is the current one as the menu opens, so that a screen reader says it.
    QTimer::singleShot(0, &menu, [&menu, copy] { menu.setActiveAction(copy); });
    QAction *chosen = menu.exec(pos);
    // The gallery cannot change while the menu is open: it takes every input.
    if (chosen == copy) {
        Guarded([this, picture] { m_form.ImageClick(picture); });
    } else if (chosen == edit) {
        Guarded([this, picture] { m_form.ImageDblClick(picture); });
    } else if (chosen == show) {
        for (const TCombo *cell : std::as_const(m_form.Combos)) {
            if (&cell->_Image == picture)
                ShowInFolder(m_form.CellFile(*cell));
        }
    }
}
