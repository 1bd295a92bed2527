#pragma once

#include <QComboBox>
#include <QString>

class TFileListBox;

// The file-type selector: a drop-down that cannot be typed into, showing the descriptions of
// its filter ("Description|mask|Description|mask..."). Choosing an entry sets the linked file
// list's mask to that entry's mask.
class TFilterComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TFilterComboBox(QWidget *parent = nullptr);

    const QString &Filter() const { return m_filter; }
    // Selects the first entry.
    void SetFilter(const QString &filter);
    // The mask of the entry shown.
    QString Mask() const;

    TFileListBox *FileList() const { return m_fileList; }
    void SetFileList(TFileListBox *fileList);

private:
    void ApplyMask();

    QString m_filter;
    TFileListBox *m_fileList = nullptr;
};
