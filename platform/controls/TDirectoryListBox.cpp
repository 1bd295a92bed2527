#include "platform/controls/TDirectoryListBox.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStyle>

#include "platform/controls/ListRows.h"
#include "platform/controls/TFileListBox.h"
#include "platform/files/DirSearch.h"
#include "platform/files/Paths.h"
#include "platform/forms/ErrorBox.h"

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int IndentStep = 10;

// Turns the errno of a failed chdir into the message shown; codes not listed keep the system's own
// text.
QString EnterError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return QStringLiteral("Invalid filename");
    case EACCES:
    case EPERM:
        return QStringLiteral("File access denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent), m_rows(new ListRows(fontMetrics().height(), IndentStep, this))
{
    setItemDelegate(m_rows);
    setUniformItemSizes(true);
    // OpenLine can throw, because it ends in SetDirectory.
    ConnectGuarded(this, &QAbstractItemView::doubleClicked, this,
                   [this] { OpenLine(currentRow()); });

    m_directory = QDir::currentPath();
    if (m_directory.isEmpty())
        SetDirectory(QStringLiteral("/")); // the current directory is gone
    else
        Rebuild();
}

void TDirectoryListBox::SetDirectory(const QString &directory)
{
    if (directory.isEmpty() || directory == m_directory)
        return;
    // No member has changed yet at this point, so the throw leaves the list and m_directory
    // agreeing.
    if (::chdir(QFile::encodeName(directory).constData()) != 0)
        throw Exception(EnterError(errno));
    // Read back, so that the list holds the folder as the system names it.
    m_directory = QDir::currentPath();
    Rebuild();
    if (m_fileList)
        m_fileList->SetDirectory(m_directory);
    emit DirectoryChanged(m_directory);
}

void TDirectoryListBox::SetFileList(TFileListBox *fileList)
{
    // The file list gets the folder at once, not at the next move.
    m_fileList = fileList;
    if (m_fileList)
        m_fileList->SetDirectory(m_directory);
}

void TDirectoryListBox::SetItemHeight(int height)
{
    m_rows->SetHeight(height);
    // The new height reaches only the delegate, so the view has to be told to measure its rows
    // again.
    doItemsLayout();
}

QString TDirectoryListBox::LinePath(int row) const
{
    // item() gives null for a row out of range, such as the -1 of currentRow() when no line is
    // current; SetDirectory then ignores the empty path.
    const QListWidgetItem *line = item(row);
    return line ? line->data(PathRole).toString() : QString();
}

void TDirectoryListBox::OpenLine(int row)
{
    SetDirectory(LinePath(row));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the folder here; it must not reach the dialog's default button as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Guarded([this] { OpenLine(currentRow()); });
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // Qt tells a screen reader of the list's own focus once this returns, and of a line only
    // when the current one changes: the folder the list is at must come after it, or the
    // reader hears a list and no folder.
    QMetaObject::invokeMethod(this, &TDirectoryListBox::TellCurrentLine, Qt::QueuedConnection);
}

void TDirectoryListBox::TellCurrentLine()
{
    if (!QAccessible::isActive() || !hasFocus() || currentRow() < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(currentRow());
    QAccessible::updateAccessibility(&event);
}

void TDirectoryListBox::Rebuild()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
    auto add = [this](const QIcon &icon, const QString &text, const QString &path, int level) {
        auto *line = new QListWidgetItem(icon, text, this);
        line->setData(PathRole, path);
        line->setData(ListRows::LevelRole, level);
    };

    add(open, QStringLiteral("/"), QStringLiteral("/"), 0);
    QString path;
    int level = 0;
    for (const QString &folder : m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + folder;
        add(open, folder, path, ++level);
    }
    setCurrentRow(count() - 1);

    // Hidden folders stay out of the way, as in the file list; a name that is not valid
    // UTF-8 cannot be entered by name, so it is left out too.
    for (const DirEntry &entry :
         DirSearch(JoinPath(m_directory, QStringLiteral("*")), faDirectory)) {
        if ((entry.Attr & faDirectory) && entry.ValidName)
            add(closed, entry.Name(), JoinPath(m_directory, entry.Name()), level + 1);
    }
}
