#pragma once

#include <QLabel>
#include <QString>

class QAccessibleInterface;

// The status panel: one line of text, which a screen reader is told of as it appears. It is
// a notice to a screen reader (Orca speaks a notice that comes into view, and nothing else that
// changes away from the focus), told once control returns to the event loop: a load that
// names each file as it goes is then heard once, by its count.
class TStatusPanel : public QLabel
{
    Q_OBJECT

public:
    explicit TStatusPanel(QWidget *parent = nullptr);

    // Hides QLabel's, so that the program's every change of the text is heard.
    void setText(const QString &text);

private:
    void Tell();

    QString m_told;
    bool m_tellPending = false;
};

// What Qt asks for the status panel's interface for screen readers.
QAccessibleInterface *StatusPanelAccessibleFactory(const QString &className, QObject *object);
