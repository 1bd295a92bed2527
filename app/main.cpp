#include "app/Main.h"

#include <QApplication>

#include "platform/controls/Glyphs.h"
#include "platform/forms/ModalForm.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title comes first: the about box takes it as the product name.
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(PixelArtIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    // The desktop entry's name, by which a Wayland desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vistaro"));

    TMainForm form;
    CentreOnScreenWhenFramed(form);
    form.show();
    app.exec();
    return 0;
}
