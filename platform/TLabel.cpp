#include "platform/TLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/TScrollBox.h"

namespace {
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
}

void TLabel::SetCaption(const QString &caption)
{
    m_caption = caption;
    FitToText();
}

void TLabel::SetFont(const QFont &font)
{
    m_font = font;
    m_ownFont = true;
    FitToText();
}

void TLabel::ParentChanged()
{
    if (!m_ownFont && Parent()) {
        m_font = Parent()->font();
        FitToText();
    }
}

void TLabel::FitToText()
{
    const QSize size = QFontMetrics(m_font).size(TextFlags, m_caption);
    SetSize(size.width(), size.height());
    Invalidate();
}

void TLabel::Paint(QPainter &painter) const
{
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_font);
    painter.drawText(BoundsRect(), TextFlags, m_caption);
}
