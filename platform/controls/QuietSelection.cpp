#include "platform/controls/QuietSelection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class Quiet : public QObject
{
public:
    explicit Quiet(QComboBox *box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // The line edit keeps its selection for a focus that leaves for a popup; the box is
        // told so, and lets the selection go on its own once the reader has moved on.
        QFocusEvent kept(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(m_box, &kept);
        QTimer::singleShot(0, m_box, [box = m_box] {
            if (!box->hasFocus() && box->lineEdit())
                box->lineEdit()->deselect();
        });
        return true;
    }

private:
    QComboBox *const m_box;
};

} // namespace

void QuietSelection(QComboBox *box)
{
    box->installEventFilter(new Quiet(box));
}
