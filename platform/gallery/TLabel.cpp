#include "platform/gallery/TLabel.h"

#include <algorithm>
#include <array>
#include <deque>

#include <QFontMetrics>
#include <QPainter>

#include "platform/gallery/TScrollBox.h"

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

// Measures text in one font. Every caption of a gallery has the same font, and shaping each
// caption costs more than making its cell: unkerned Latin text is as wide as the sum of its
// letters' advances, which are kept once looked up.
class TextMeasure
{
public:
    explicit TextMeasure(const QFont &font)
        : m_font(font), m_metrics(font), m_metricsF(font), m_height(m_metrics.height())
    {
        m_advance.fill(-1);
    }

    bool Measures(const QFont &font) const
    {
        return font == m_font && font.resolveMask() == m_font.resolveMask();
    }

    QSize Size(const QString &text)
    {
        if (m_font.kerning())
            return Shaped(text);
        qreal width = 0;
        for (const QChar c : text) {
            // Control characters and the soft hyphen take part in shaping.
            const char16_t u = c.unicode();
            if (u >= 256 || u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad)
                return Shaped(text);
            qreal &advance = m_advance[u];
            if (advance < 0)
                advance = m_metricsF.horizontalAdvance(c);
            width += advance;
        }
        return {qRound(width), m_height};
    }

private:
    QSize Shaped(const QString &text) const
    {
        return {m_metrics.horizontalAdvance(text), m_height};
    }

    QFont m_font;
    QFontMetrics m_metrics;
    QFontMetricsF m_metricsF;
    int m_height;
    std::array<qreal, 256> m_advance;
};

QSize TextSize(const QFont &font, const QString &text)
{
    // A few fonts at most: a caption starts in its gallery's font and then takes its own.
    thread_local std::deque<TextMeasure> measures;
    auto it = std::find_if(measures.begin(), measures.end(),
                           [&font](const TextMeasure &m) { return m.Measures(font); });
    if (it == measures.end()) {
        if (measures.size() == 4)
            measures.pop_front();
        it = measures.emplace(measures.end(), font);
    }
    return it->Size(text);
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
    const QSize size = TextSize(m_font, ShownText(m_caption));
    SetSize(size.width(), size.height());
    Invalidate();
}

QString TLabel::Text() const
{
    return ShownText(m_caption);
}

void TLabel::Paint(QPainter &painter) const
{
    if (m_caption.isEmpty())
        return;
    painter.setFont(m_font);
    painter.drawText(BoundsRect(), TextFlags, m_caption);
}
