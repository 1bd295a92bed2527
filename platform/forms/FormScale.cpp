#include "platform/forms/FormScale.h"

#include <utility>
#include <vector>

#include <QFont>
#include <QWidget>

namespace {

constexpr int LogicalPpi = 120;

// The controls that the stored definition made, as against the inner parts of a control
// (a list's viewport, a combo box's edit), which their control places itself.
bool IsDefinedControl(const QWidget *widget)
{
    return !widget->isWindow() && !widget->objectName().isEmpty()
           && !widget->objectName().startsWith(QLatin1String("qt_"));
}

void CollectControls(QWidget &parent, std::vector<QWidget *> &controls)
{
    for (QWidget *child : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (IsDefinedControl(child)) {
            controls.push_back(child);
            CollectControls(*child, controls);
        }
    }
}

} // namespace

int FormScale::Of(int designPixels) const
{
    // Rounded half away from zero, so that a length and its negative scale alike.
    const long long scaled = 2LL * designPixels * LogicalPpi;
    const long long half = scaled >= 0 ? m_designPpi : -m_designPpi;
    return int((scaled + half) / (2LL * m_designPpi));
}

QSize FormScale::Of(QSize designSize) const
{
    return {Of(designSize.width()), Of(designSize.height())};
}

QRect FormScale::Of(const QRect &designRect) const
{
    const int left = Of(designRect.left());
    const int top = Of(designRect.top());
    return {left, top, Of(designRect.left() + designRect.width()) - left,
            Of(designRect.top() + designRect.height()) - top};
}

void FormScale::Apply(QWidget &form) const
{
    if (m_designPpi == LogicalPpi)
        return;
    std::vector<QWidget *> controls;
    CollectControls(form, controls);

    // Read before any is changed: a font that is not a widget's own follows its parent's.
    std::vector<std::pair<QWidget *, QFont>> fonts;
    controls.push_back(&form);
    for (QWidget *widget : controls) {
        QFont font = widget->font();
        if (widget->testAttribute(Qt::WA_SetFont) && (font.resolveMask() & QFont::SizeResolved)
            && font.pixelSize() > 0) {
            font.setPixelSize(Of(font.pixelSize()));
            fonts.emplace_back(widget, font);
        }
    }
    controls.pop_back();

    form.resize(Of(form.size()));
    for (QWidget *control : controls)
        control->setGeometry(Of(control->geometry()));
    for (const auto &[widget, font] : fonts)
        widget->setFont(font);
}
