/*
 * Wraps the standard delegate, fixing each row's height and moving its content right by its level.
 */
#include "platform/controls/ListRows.h"

int ListRows::Indent(const QModelIndex &index) const
{
    // A row without level data counts as level 0, since toInt() of an invalid variant is 0.
    return m_indent * index.data(LevelRole).toInt();
}

QSize ListRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return {natural.width() + Indent(index), m_height};
}

void ListRows::paint(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const
{
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(shifted.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
}
