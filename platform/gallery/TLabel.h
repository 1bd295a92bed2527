#pragma once

#include <QFont>
#include <QString>

#include "platform/gallery/TControl.h"

// The caption control: one line of text, sized to it; "&" marks an accelerator and "&&"
// shows as one "&", as in every label.
class TLabel : public TControl
{
public:
    explicit TLabel(QObject *owner) : TControl(owner, {0, 0, 0, 0}) {}

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    const QFont &Font() const { return m_font; }
    void SetFont(const QFont &font);

    void Paint(QPainter &painter) const override;
    // The caption as shown: without its accelerator marks.
    QString Text() const override;
    // A caption takes the mouse and does nothing with it, even over another cell's picture.
    bool CatchesMouse() const override { return true; }

protected:
    // Until a font of its own is set, a label takes its gallery's.
    void ParentChanged() override;

private:
    void FitToText();

    QString m_caption;
    QFont m_font;
    bool m_ownFont = false;
};
