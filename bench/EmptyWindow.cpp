// A window with one line of text, and nothing else: what the first frame of any Qt Widgets
// program costs on a machine, the floor under the program's first screen.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("One line of text in an empty window"));
    label.show();
    return app.exec();
}
