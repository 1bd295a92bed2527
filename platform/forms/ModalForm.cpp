/*
 * Finishes a dialog built from its stored definition and places windows by their frames. SetUpForm
 * scales the form first, because the fixed size and the centring both read the size that scaling
 * leaves. Centring relies on FrameSizeOf, which can only estimate the frame until the window is
 * visible, so CentreOnScreenWhenFramed centres once straight away and again from an event filter
 * when the real frame is there.
 */
#include "platform/forms/ModalForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/forms/BitBtn.h"
#include "platform/forms/FormScale.h"

namespace {

// Swallows the Escape that a dialog would take as its Cancel.
class EscapeIgnored : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning true ends the key press here, before the dialog's own handling; other events
        // pass through.
        return event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
    }
};

// Centres its window on the first move that finds it framed, then goes.
class CentredWhenFramed : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        // While frame and geometry are equal there is no decoration to measure, so the filter
        // waits for a later move.
        if (event->type() == QEvent::Move && window->isVisible()
            && window->frameGeometry() != window->geometry()) {
            CentreOnScreen(*window);
            // Deferred, because this object's own event filter is still running.
            deleteLater();
        }
        return false;
    }
};

const QWidget *ShownOver(const QWidget &form)
{
    return form.parentWidget() ? form.parentWidget()->window() : nullptr;
}

} // namespace

void SetUpForm(QDialog &form, const FormDefinition &definition)
{
    FormScale(definition.designPpi).Apply(form);
    // Comes after the scaling, since a fixed size would hold back the resize in Apply.
    form.setFixedSize(form.size());
    if (QPushButton *ok = definition.okBtn) {
        SetBitBtnKind(ok, BitBtnKind::Ok);
        QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    }
    if (QPushButton *cancel = definition.cancelBtn) {
        SetBitBtnKind(cancel, BitBtnKind::Cancel);
        QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    } else {
        form.installEventFilter(new EscapeIgnored(&form));
    }
    if (definition.helpBtn)
        SetBitBtnKind(definition.helpBtn, BitBtnKind::Help);
    if (definition.screenCentred)
        CentreOnScreenWhenFramed(form);
    if (definition.okBtn)
        definition.okBtn->setFocus();
}

QSize FrameSizeOf(const QWidget &form)
{
    if (form.isVisible())
        return form.frameGeometry().size();
    const QWidget *over = ShownOver(form);
    if (!over || !over->isVisible())
        return form.size();
    // Adds the other window's frame thickness: a 400 x 300 form over an 800 x 600 window framed as
    // 816 x 639 gives 416 x 339.
    return form.size() + over->frameGeometry().size() - over->size();
}

void CentreOnScreen(QWidget &form)
{
    const QWidget *over = ShownOver(form);
    const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), FrameSizeOf(form));
    frame.moveCenter(screen->availableGeometry().center());
    // For a window, move places the frame's corner, so the rectangle centred above is the frame
    // and not the client area.
    form.move(frame.topLeft());
}

void CentreOnScreenWhenFramed(QWidget &window)
{
    CentreOnScreen(window);
    window.installEventFilter(new CentredWhenFramed(&window));
}
