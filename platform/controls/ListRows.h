#pragma once

#include <QStyledItemDelegate>

// Rows of one height, each shifted right by its level (Qt::UserRole + 1) times a step: the
// fixed line heights of the old list boxes, and the directory list's indented tree.
class ListRows : public QStyledItemDelegate
{
public:
    static constexpr int LevelRole = Qt::UserRole + 1;

    ListRows(int height, int indent, QObject *parent)
        : QStyledItemDelegate(parent), m_height(height), m_indent(indent)
    {
    }

    void SetHeight(int height) { m_height = height; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int Indent(const QModelIndex &index) const;

    int m_height;
    int m_indent;
};
