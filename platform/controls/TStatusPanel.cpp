/*
 * Announces text changes to screen readers, gathering those made in one go. setText shows the text
 * at once but queues a single Tell, which compares the final text with the last one told.
 */
#include "platform/controls/TStatusPanel.h"

#include <QAccessibleWidget>
#include <QTimer>

namespace {

class StatusPanelAccessible : public QAccessibleWidget
{
public:
    explicit StatusPanelAccessible(TStatusPanel *panel)
        : QAccessibleWidget(panel, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

QAccessibleInterface *StatusPanelAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TStatusPanel") && object && object->isWidgetType())
        return new StatusPanelAccessible(static_cast<TStatusPanel *>(object));
    return nullptr;
}

TStatusPanel::TStatusPanel(QWidget *parent) : QLabel(parent)
{
    // A static is initialised once, so further panels do not install the factory again.
    static const bool accessible =
        (QAccessible::installFactory(StatusPanelAccessibleFactory), true);
    Q_UNUSED(accessible);
}

void TStatusPanel::setText(const QString &text)
{
    QLabel::setText(text);
    if (m_tellPending || !QAccessible::isActive())
        return;
    m_tellPending = true;
    // With the panel as context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [this] { Tell(); });
}

void TStatusPanel::Tell()
{
    m_tellPending = false;
    if (text() == m_told)
        return;
    // Recorded even when empty, so a text that returns after Tell saw an empty panel is told
    // again.
    m_told = text();
    // An empty panel has nothing to say.
    if (m_told.isEmpty() || !isVisible())
        return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
