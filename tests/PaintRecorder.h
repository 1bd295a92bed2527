#pragma once

#include <QEvent>
#include <QLabel>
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
