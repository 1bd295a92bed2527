/*
 * Fills a list widget with the names that a directory search finds for the current folder and
 * mask. A new mask or folder goes through Rebuild, which starts from an empty list; a new item
 * height only lays the rows out again.
 */
#include "platform/controls/TFileListBox.h"

#include "platform/controls/ListRows.h"
#include "platform/files/DirSearch.h"
#include "platform/files/Paths.h"

TFileListBox::TFileListBox(QWidget *parent)
    : QListWidget(parent), m_rows(new ListRows(fontMetrics().height(), 0, this))
{
    setItemDelegate(m_rows);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void TFileListBox::SetMask(const QString &mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    Rebuild();
}

void TFileListBox::SetDirectory(const QString &directory)
{
    // Unlike SetMask, this does not skip an equal value: setting the same folder reads it afresh.
    m_directory = directory;
    Rebuild();
}

void TFileListBox::SetItemHeight(int height)
{
    m_rows->SetHeight(height);
    doItemsLayout();
}

void TFileListBox::Rebuild()
{
    clear();
    if (m_directory.isEmpty())
        return;
    // Hidden files, folders and system entries count for a load, but the preview leaves them out.
    for (const DirEntry &entry : DirSearch(JoinPath(m_directory, m_mask), 0))
        addItem(entry.Name());
}
