/*
 * Splits a filter string into entries, each holding its mask as item data, and passes the mask of
 * the entry shown to the linked file list.
 */
#include "platform/controls/TFilterComboBox.h"

#include <QStringList>

#include "platform/controls/ComboAccessible.h"
#include "platform/controls/TFileListBox.h"
#include "platform/forms/ErrorBox.h"

TFilterComboBox::TFilterComboBox(QWidget *parent) : QComboBox(parent)
{
    UseComboAccessible();
    setEditable(false);
    ConnectGuarded(this, &QComboBox::currentIndexChanged, this, [this] { ApplyMask(); });
}

void TFilterComboBox::SetFilter(const QString &filter)
{
    m_filter = filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    {
        // The list is filled first and the mask applied once, for the entry finally shown.
        const QSignalBlocker quiet(this);
        clear();
        // Parts are taken in pairs; a last description without a mask is dropped, so "A|*.a|B"
        // gives one entry.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            addItem(parts[i], parts[i + 1]);
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    ApplyMask();
}

QString TFilterComboBox::Mask() const
{
    return currentData().toString();
}

void TFilterComboBox::SetFileList(TFileListBox *fileList)
{
    m_fileList = fileList;
    ApplyMask();
}

void TFilterComboBox::ApplyMask()
{
    // With no entry selected the file list keeps the mask it has.
    if (m_fileList && currentIndex() >= 0)
        m_fileList->SetMask(Mask());
}
