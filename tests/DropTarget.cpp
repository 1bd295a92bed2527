// A drop target in a process of its own, for the end-to-end drag: a window titled "Drop
// target" at (600, 100) that takes a drag of URIs, as a copy, and writes what was dropped to
// the file named by its argument: the URIs, the text and the action, one a line. Then it ends.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QWidget>

namespace {

class Target : public QWidget
{
public:
    explicit Target(QString out) : m_out(std::move(out))
    {
        setWindowTitle(QStringLiteral("Drop target"));
        setAcceptDrops(true);
        setGeometry(600, 100, 300, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent *event) override
    {
        QStringList uris;
        for (const QUrl &url : event->mimeData()->urls())
            uris << url.toString(QUrl::FullyEncoded);
        event->acceptProposedAction();
        const char *action = event->dropAction() == Qt::CopyAction   ? "copy"
                             : event->dropAction() == Qt::LinkAction ? "link"
                                                                     : "other";
        QFile file(m_out + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(uris.join(QLatin1Char(' ')).toUtf8() + '\n'
                       + event->mimeData()->text().toUtf8() + '\n' + action + '\n');
            file.close();
            file.rename(m_out);
        }
        QApplication::quit();
    }

private:
    QString m_out;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Target target(QString::fromLocal8Bit(argv[1]));
    target.show();
    return app.exec();
}
