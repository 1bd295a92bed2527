#pragma once

#include <QComboBox>
#include <QHash>
#include <QString>
#include <QStringList>

class TDirectoryListBox;

// The drive selector: "/" and the mount points of the mounted file systems. Choosing one moves
// the linked directory list to the folder last visited on that file system while the selector
// lives, or to its root; a move of the directory list shows its file system here.
class TDriveComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    TDirectoryListBox *DirList() const { return m_dirList; }
    void SetDirList(TDirectoryListBox *dirList);

    // The drives offered, "/" first; the mounted file systems unless set otherwise.
    QStringList Drives() const;
    void SetDrives(QStringList roots);
    // The drive that holds a folder: the longest drive path that it lies in.
    QString DriveOf(const QString &folder) const;

private:
    void DriveChosen(int index);
    void DirectoryMoved(const QString &directory);

    TDirectoryListBox *m_dirList = nullptr;
    QHash<QString, QString> m_lastVisited;
};
