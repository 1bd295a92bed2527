// What a screen reader is told of the gallery: a list whose items are its pictures, each named
// by its caption, with its place on the screen and whether the focus frame is on it.

#include <algorithm>
#include <vector>

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "platform/gallery/TControl.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// One picture as a list item. A picture is no QObject, so object() is null and Qt cannot find this
// interface by itself; TScrollBox::AccessibleItem registers it and hands out the same one on later
// requests.
class PictureAccessible : public QAccessibleInterface
{
public:
    PictureAccessible(TScrollBox *gallery, TControl *picture)
        : m_gallery(gallery), m_picture(picture)
    {
    }

    const TControl *Picture() const { return m_picture; }

    // The gallery deletes this interface as soon as the picture leaves it.
    bool isValid() const override { return m_gallery; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_gallery ? m_gallery->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_gallery.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        // The caption's text serves as the name; other kinds of text, and a picture without a
        // caption, give an empty string.
        return t == QAccessible::Name && m_picture->Label ? m_picture->Label->Text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!m_gallery)
            return {};
        // With the viewport's corner at content (0, 500), a picture whose top is 620 lies at 120
        // in the viewport. The full size is reported even where the viewport clips the picture.
        const QRect inView = InView();
        return {m_gallery->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (m_gallery) {
            // The keyboard focus belongs to the gallery widget, so a picture counts as focused
            // only while it is the current one of a gallery that has the focus.
            state.focused = m_gallery->hasFocus() && m_gallery->Current() == m_picture;
            // A picture that is partly scrolled out still intersects the viewport and is not
            // offscreen.
            state.offscreen = !m_gallery->viewport()->rect().intersects(InView());
        }
        return state;
    }

private:
    // The picture's rectangle in the gallery's viewport.
    QRect InView() const { return m_picture->BoundsRect().translated(-m_gallery->ToContent({})); }

    // Turns null when the gallery is destroyed, which is what isValid, window, rect and state
    // test.
    const QPointer<TScrollBox> m_gallery;
    // A plain pointer that gives no sign when the picture is gone, so this interface must not be
    // used after that.
    TControl *const m_picture;
};

// The gallery as a list. Counts and indexes are taken from Pictures() at each call, so childCount,
// child and indexOfChild agree on one order and follow the gallery as pictures come and go.
class GalleryAccessible : public QAccessibleWidget
{
public:
    explicit GalleryAccessible(TScrollBox *gallery) : QAccessibleWidget(gallery, QAccessible::List)
    {
    }

    int childCount() const override { return int(Gallery()->Pictures().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const std::vector<TControl *> pictures = Gallery()->Pictures();
        // An index kept from before the list shrank can lie past its end.
        if (index < 0 || index >= int(pictures.size()))
            return nullptr;
        return Gallery()->AccessibleItem(pictures[index]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Null or an interface of another class has no picture to look up and gives -1.
        const auto *item = dynamic_cast<const PictureAccessible *>(child);
        if (!item)
            return -1;
        const std::vector<TControl *> pictures = Gallery()->Pictures();
        const auto at = std::find(pictures.begin(), pictures.end(), item->Picture());
        return at == pictures.end() ? -1 : int(at - pictures.begin());
    }

    QAccessibleInterface *focusChild() const override
    {
        if (Gallery()->hasFocus() && Gallery()->Current())
            return Gallery()->AccessibleItem(Gallery()->Current());
        // Without the focus or a current picture, the base class answers.
        return QAccessibleWidget::focusChild();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QWidget *viewport = Gallery()->viewport();
        const QPoint at = viewport->mapFromGlobal(QPoint(x, y));
        // The point arrives in screen coordinates, and one beside the viewport hits no picture.
        if (!viewport->rect().contains(at))
            return nullptr;
        TControl *picture = Gallery()->ControlAt(at);
        // A control without a click handler, such as a caption, is no item of the list.
        return picture && picture->OnClick ? Gallery()->AccessibleItem(picture) : nullptr;
    }

private:
    TScrollBox *Gallery() const { return static_cast<TScrollBox *>(widget()); }
};

} // namespace

QAccessibleInterface *GalleryAccessibleFactory(const QString &className, QObject *object)
{
    // The class name is what the static_cast relies on. A null result tells Qt that this factory
    // has nothing for the class.
    if (className == QLatin1String("TScrollBox") && object && object->isWidgetType())
        return new GalleryAccessible(static_cast<TScrollBox *>(object));
    return nullptr;
}

// Gives a picture's interface, made on the first request. The map holds Qt's id instead of a
// pointer, so an interface that Qt has since deleted is noticed when its id no longer resolves;
// the entry is then erased and a new interface made.
QAccessibleInterface *TScrollBox::AccessibleItem(TControl *picture)
{
    if (const auto it = m_accessibleItems.find(picture); it != m_accessibleItems.end()) {
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(it->second))
            return item;
        m_accessibleItems.erase(it);
    }
    auto *item = new PictureAccessible(this, picture);
    // Registering hands ownership of the interface to Qt's cache.
    m_accessibleItems.emplace(picture, QAccessible::registerAccessibleInterface(item));
    return item;
}
