#include "platform/controls/Glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

// Pixel art at any size by repeating its pixels, never by blending them: on a screen of more
// than one device pixel to the logical one, Qt's own icons smooth a picture drawn larger than
// it is, and the art goes blurred.
class PixelArtEngine : public QIconEngine
{
public:
    PixelArtEngine(QPixmap normal, QPixmap disabled)
        : m_normal(std::move(normal)), m_disabled(std::move(disabled))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QPixmap &art =
            mode == QIcon::Disabled && !m_disabled.isNull() ? m_disabled : m_normal;
        if (art.isNull() || art.size() == size)
            return art;
        return art.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap device = pixmap(rect.size() * ratio, mode, state);
        device.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), device);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_normal.size().scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_normal.size()}; }

    QIconEngine *clone() const override { return new PixelArtEngine(m_normal, m_disabled); }

private:
    const QPixmap m_normal;
    const QPixmap m_disabled;
};

} // namespace

QIcon PixelArtIcon(const QString &picturePath)
{
    return QIcon(new PixelArtEngine(QPixmap(picturePath), QPixmap()));
}

QIcon TwoImageIcon(const QString &picturePath)
{
    const QPixmap both(picturePath);
    const int half = both.width() / 2;
    return QIcon(new PixelArtEngine(both.copy(0, 0, half, both.height()),
                                    both.copy(half, 0, half, both.height())));
}

QCursor PictureCursor(const QString &picturePath)
{
    return QCursor(QPixmap(picturePath), 0, 0);
}
