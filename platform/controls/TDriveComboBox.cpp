/*
 * Keeps the selector and the linked directory list in step, in both directions. A choice by the
 * user goes through DriveChosen to the list's SetDirectory; the list's DirectoryChanged signal
 * then comes back to DirectoryMoved, which records the folder for its drive and shows that drive.
 * The selection thus follows the list and does not run ahead of it.
 */
#include "platform/controls/TDriveComboBox.h"

#include <algorithm>

#include <QFileInfo>
#include <QStorageInfo>

#include "platform/controls/ComboAccessible.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/forms/ErrorBox.h"

namespace {

const QString Root = QStringLiteral("/");

bool LiesIn(const QString &folder, const QString &drive)
{
    // The added "/" keeps "/mnt/usb2" from counting as part of "/mnt/usb".
    return drive == Root || folder == drive || folder.startsWith(drive + QLatin1Char('/'));
}

QStringList MountedDrives()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // A single file can be mounted too; only folders can be entered.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    }
    return roots;
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent)
{
    UseComboAccessible();
    SetDrives(MountedDrives());
    // activated comes only from the user, so the setCurrentIndex calls here do not start another
    // move.
    ConnectGuarded(this, &QComboBox::activated, this, [this] { DriveChosen(currentIndex()); });
}

QStringList TDriveComboBox::Drives() const
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots << itemText(i);
    return roots;
}

void TDriveComboBox::SetDrives(QStringList roots)
{
    // "/" is taken out and put back in front after sorting, so it is there exactly once, at index
    // 0; DriveOf relies on this and starts at 1.
    roots.removeAll(Root);
    roots.sort();
    roots.removeDuplicates();
    roots.prepend(Root);
    clear();
    addItems(roots);
    m_lastVisited.clear();
    if (m_dirList)
        DirectoryMoved(m_dirList->Directory());
}

QString TDriveComboBox::DriveOf(const QString &folder) const
{
    QString best = Root;
    for (int i = 1; i < count(); ++i) {
        const QString drive = itemText(i);
        if (drive.size() > best.size() && LiesIn(folder, drive))
            best = drive;
    }
    return best;
}

void TDriveComboBox::SetDirList(TDirectoryListBox *dirList)
{
    // A list that is no longer linked must not go on moving the selector.
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = dirList;
    if (!m_dirList)
        return;
    connect(m_dirList, &TDirectoryListBox::DirectoryChanged, this, &TDriveComboBox::DirectoryMoved);
    DirectoryMoved(m_dirList->Directory());
}

void TDriveComboBox::DirectoryMoved(const QString &directory)
{
    const QString drive = DriveOf(directory);
    m_lastVisited.insert(drive, directory);
    setCurrentIndex(findText(drive));
}

void TDriveComboBox::DriveChosen(int index)
{
    if (!m_dirList || index < 0)
        return;
    const QString drive = itemText(index);
    // A drive not visited yet falls back to its own root.
    const QString target = m_lastVisited.value(drive, drive);
    // Until the list has moved, the selector shows where it is; a move that fails leaves it so.
    setCurrentIndex(findText(DriveOf(m_dirList->Directory())));
    m_dirList->SetDirectory(target);
}
