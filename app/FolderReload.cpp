#include "app/FolderReload.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QAction>
#include <QFile>
#include <QScrollBar>

#include "app/Main.h"
#include "platform/forms/ErrorBox.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// The name of the file whose picture the focus frame is on; empty when none is.
QByteArray FramedName(const TMainForm &form)
{
    for (const TCombo *cell : std::as_const(form.Combos)) {
        if (&cell->_Image == form.Display->Current())
            return cell->RawName();
    }
    return {};
}

} // namespace

void ReloadFolder(TMainForm &form)
{
    if (form.LoadDir.isEmpty())
        return;
    const QByteArray framed = FramedName(form);
    const int scrolled = form.Display->verticalScrollBar()->value();
    // The cells and the editor find their files from there, as after the load dialog's OK.
    if (::chdir(QFile::encodeName(form.LoadDir).constData()) != 0)
        throw Exception(QStringLiteral("Unable to open ") + form.LoadDir + QStringLiteral(": ")
                        + QString::fromLocal8Bit(std::strerror(errno)));
    form.LoadFolder();
    form.Display->ScrollTo(scrolled);
    if (TImage *picture = form.PictureNamed(framed)) {
        form.Display->SetCurrent(picture);
        form.Display->ScrollToShow(picture);
    }
}

void LetFolderBeReloaded(TMainForm &form)
{
    auto *reload = new QAction(&form);
    reload->setObjectName(QStringLiteral("ReloadAction"));
    reload->setShortcut(Qt::Key_F5);
    form.addAction(reload);
    ConnectGuarded(reload, &QAction::triggered, &form, [&form] { ReloadFolder(form); });
}
