#include "platform/forms/BitBtn.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

// Clear columns between the caption and the glyph, and between the caption and the frame.
constexpr int CaptionGap = 2;
// A caption is condensed down to half its width at most.
constexpr int NarrowestStretch = 50;

// The button's font, condensed as far as its caption needs to fit the width: the old system
// font was narrow, and the faces that stand in for it on today's desktops are often not.
QFont CaptionFont(const QFont &font, const QString &caption, int width)
{
    QFont narrowed = font;
    const int natural = QFontMetrics(font).size(Qt::TextShowMnemonic, caption).width();
    if (natural <= width)
        return narrowed;
    for (int stretch = std::max(NarrowestStretch, 100 * width / natural);
         stretch >= NarrowestStretch; --stretch) {
        narrowed.setStretch(stretch);
        if (QFontMetrics(narrowed).size(Qt::TextShowMnemonic, caption).width() <= width)
            break;
    }
    return narrowed;
}

// Lays out a bitmap button's label as the old buttons did: the picture 2 pixels from the left
// edge, the caption centred in the space between the picture and the right edge.
class BitBtnStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (element != CE_PushButtonLabel || !button || button->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect area = button->rect;
        const QIcon::Mode mode = button->state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
        const QPixmap picture =
            button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatioF(), mode);
        const QSize size = button->iconSize;
        const QRect pictureRect(area.left() + 2, area.top() + (area.height() - size.height()) / 2,
                                size.width(), size.height());
        painter->drawPixmap(pictureRect, picture);
        const QRect captionRect(pictureRect.right() + 1 + CaptionGap, area.top(),
                                area.right() - pictureRect.right() - 2 * CaptionGap, area.height());
        painter->save();
        painter->setFont(CaptionFont(painter->font(), button->text, captionRect.width()));
        drawItemText(painter, captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, button->palette,
                     button->state & State_Enabled, button->text, QPalette::ButtonText);
        painter->restore();
    }
};

QStyle *TheBitBtnStyle()
{
    static BitBtnStyle style;
    return &style;
}

} // namespace

void SetBitBtnKind(QPushButton *button, BitBtnKind kind)
{
    QStyle::StandardPixmap picture = QStyle::SP_DialogHelpButton;
    switch (kind) {
    case BitBtnKind::Ok:
        picture = QStyle::SP_DialogOkButton;
        break;
    case BitBtnKind::Cancel:
        picture = QStyle::SP_DialogCancelButton;
        break;
    case BitBtnKind::Help:
        break;
    }
    button->setIcon(button->style()->standardIcon(picture, nullptr, button));
    button->setStyle(TheBitBtnStyle());
}
