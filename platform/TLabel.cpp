#include "platform/TLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/TScrollBox.h"

namespace {

constexpr int TextFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip;

// The text as drawn: "&" before a character marks it and is not shown, "&&" shows one "&".
QString ShownText(const QString &caption)
{
    if (!caption.contains(QLatin1Char('&')))
        return caption;
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

// Every caption of a gallery has the same font: looking the font up again for each one
// costs more than laying out its text.
const QFontMetrics &MetricsOf(const QFont &font)
{
    thread_local QFont cachedFont;
    thread_local QFontMetrics cachedMetrics(cachedFont);
    if (!(font == cachedFont) || font.resolveMask() != cachedFont.resolveMask()) {
        cachedFont = font;
        cachedMetrics = QFontMetrics(font);
    }
    return cachedMetrics;
}

} // namespace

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
    const QFontMetrics &metrics = MetricsOf(m_font);
    SetSize(metrics.horizontalAdvance(ShownText(m_caption)), metrics.height());
    Invalidate();
}

void TLabel::Paint(QPainter &painter) const
{
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_font);
    painter.drawText(BoundsRect(), TextFlags, m_caption);
}
