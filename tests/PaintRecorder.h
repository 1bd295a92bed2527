#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>

// Records a label's text each time it is painted: what a user could see of a busy handler.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList Painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            Painted << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};

// Records each paint of a gallery: the part of its viewport painted, and whether every picture
// there was drawn (its Painted signal); gallery is a TScrollBox.
class GalleryPaintRecorder : public QObject
{
public:
    template <typename Gallery> explicit GalleryPaintRecorder(Gallery *gallery)
    {
        gallery->viewport()->installEventFilter(this);
        connect(gallery, &Gallery::Painted, this, [this](bool complete) {
            m_paints.push_back({m_region, complete});
        });
    }

    void Clear() { m_paints.clear(); }
    bool Any() const { return !m_paints.empty(); }
    bool LastComplete() const { return !m_paints.empty() && m_paints.back().complete; }
    // Whether a paint since Clear drew all of rect (viewport coordinates) with every picture.
    bool PaintedComplete(const QRect &rect) const
    {
        for (const Paint &paint : m_paints) {
            if (paint.complete && paint.region.contains(rect))
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region = static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    struct Paint {
        QRegion region;
        bool complete;
    };
    QRegion m_region;
    std::vector<Paint> m_paints;
};
