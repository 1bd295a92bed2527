/*
 * Presents a combo box to assistive technology as a control with a value, a popup state and a
 * read-only text. UseComboAccessible registers the factory with Qt, which calls it with an
 * object's class names and receives a ComboAccessible around the box. No copy of the entry is
 * kept: value, length and substrings are read from the box at each call, so they follow its
 * current text.
 */
#include "platform/controls/ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The text interface is a second base, so its address can differ from this: the cast must
        // come before the type is lost in void *.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Shown();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The list view is visible only while the popup is open.
        s.expanded = Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Press opens the popup too, though actionNames adds only the menu action.
        if (action == showMenuAction() || action == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The entry shown, as read-only text.
    QString text(int startOffset, int endOffset) const override
    {
        // endOffset is exclusive: 1 and 4 of "Photos" give "hot".
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One run without attributes spans the whole text, whatever offset is asked for.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
    QString Shown() const { return Box()->currentText(); }
};

} // namespace

QAccessibleInterface *ComboAccessibleFactory(const QString &className, QObject *object)
{
    // Asked for each class up the line, so that every combo box gets this one, Qt's own in
    // the file dialog too, which are then named by their labels, not by what they show.
    if (className == QLatin1String("QComboBox") && qobject_cast<QComboBox *>(object))
        return new ComboAccessible(static_cast<QComboBox *>(object));
    // Null lets Qt go on to its other factories and the next base class.
    return nullptr;
}

void UseComboAccessible()
{
    static const bool installed = (QAccessible::installFactory(ComboAccessibleFactory), true);
    Q_UNUSED(installed);
}
