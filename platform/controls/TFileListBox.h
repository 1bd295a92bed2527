#pragma once

#include <QListWidget>
#include <QString>

class ListRows;

// The file list: the ordinary files of a folder (not hidden, not folders, not FIFOs, sockets
// or devices) whose names match its mask, in the directory search's order. It is told its
// folder by the directory list linked to it and its mask by the file-type selector.
class TFileListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit TFileListBox(QWidget *parent = nullptr);

    const QString &Mask() const { return m_mask; }
    void SetMask(const QString &mask);
    const QString &Directory() const { return m_directory; }
    void SetDirectory(const QString &directory);
    void SetItemHeight(int height);

private:
    void Rebuild();

    QString m_mask = QStringLiteral("*");
    QString m_directory;
    ListRows *m_rows;
};
