#pragma once

#include <QListWidget>
#include <QString>

class ListRows;
class TFileListBox;

// The directory list: the chain of folders from the root down to its directory, then that
// directory's sub-folders. A double click or Enter on a line enters that folder. Every change
// of its directory makes that folder the process's current directory, rebuilds the list and
// passes the folder on to the linked file list.
class TDirectoryListBox : public QListWidget
{
    Q_OBJECT

public:
    // Starts at the process's current directory.
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    // A full path, without a closing "/" except at the root.
    const QString &Directory() const { return m_directory; }
    // An empty name is ignored, and so is the directory the list is at; a folder that cannot
    // be entered raises an error and leaves the list where it was.
    void SetDirectory(const QString &directory);

    TFileListBox *FileList() const { return m_fileList; }
    void SetFileList(TFileListBox *fileList);
    void SetItemHeight(int height);

    // The folder a line stands for.
    QString LinePath(int row) const;
    // Enters the folder of a line, as a double click on it does.
    void OpenLine(int row);

signals:
    void DirectoryChanged(const QString &directory);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void Rebuild();
    void TellCurrentLine();

    QString m_directory;
    TFileListBox *m_fileList = nullptr;
    ListRows *m_rows;
};
