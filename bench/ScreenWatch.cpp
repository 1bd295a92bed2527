/*
 * Opens an X connection of its own, asks for damage reports on the root window and shares one
 * screen-sized memory segment with the server; a frame is a grab into that segment. Watch sets the
 * area, grabs it and empties the event queue. Next sleeps on the socket until TakeReports finds a
 * rectangle touching the area, then grabs. A grab overwrites the pixels of the one before, so
 * Pixels has to be called before the next Watch or Next. A failed setup or a lost connection ends
 * the process.
 */
#include "ScreenWatch.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QHash>

#include "Session.h"

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB replies are allocated with malloc and belong to the caller, hence free as the deleter. A
// null reply is fine: unique_ptr does not call its deleter on null.
template <typename T> Reply<T> Own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// The depth of every screen the benchmark makes (Xvfb -screen 0 WxHx24): 4 bytes a pixel.
constexpr int BytesPerPixel = 4;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    // The 1 asks only for an atom that exists already, so a lookup leaves no new name in the
    // server.
    const auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

ScreenWatch::ScreenWatch()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        qFatal("cannot connect to the X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // xcb_connect gave the number of the screen that the display name selects; the iterator starts
    // at screen 0 and has to be stepped to it.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    // Grab and Pixels count on rows of 4-byte pixels, so any other depth ends the run here.
    if (screens.data->root_depth != 24)
        qFatal("the X screen is not 24 bits deep");
    m_root = screens.data->root;
    m_screen = {screens.data->width_in_pixels, screens.data->height_in_pixels};

    const xcb_query_extension_reply_t *damage =
        xcb_get_extension_data(m_connection, &xcb_damage_id);
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (!damage || !damage->present || !shm || !shm->present)
        qFatal("the X server has no DAMAGE or no MIT-SHM extension");
    // A client must ask for the version before any other request of the extension.
    std::free(xcb_damage_query_version_reply(
        m_connection,
        xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    // The server assigns event numbers when it starts, so the number to compare with is a base
    // plus the extension's own offset.
    m_damageEvent = quint8(damage->first_event + XCB_DAMAGE_NOTIFY);
    m_damage = xcb_generate_id(m_connection);
    // Every rectangle drawn is reported, so that a change outside the area is told apart.
    xcb_damage_create(m_connection, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);

    // Room for the whole screen, so that any area Watch clips to it fits: 1920 x 1080 takes
    // 8,294,400 bytes.
    const size_t bytes = size_t(m_screen.width()) * size_t(m_screen.height()) * BytesPerPixel;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        qFatal("no shared memory for the screen's grabs");
    m_pixels = static_cast<uchar *>(shmat(id, nullptr, 0));
    if (m_pixels == reinterpret_cast<uchar *>(-1))
        qFatal("cannot map the screen's grabs");
    m_segment = xcb_generate_id(m_connection);
    // The checked request waits for the server's answer, so both sides are attached before the
    // segment is marked for removal.
    const auto refused = Own(
        xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, id, 0)));
    // Gone with the last of the two attachments, whatever ends this process.
    shmctl(id, IPC_RMID, nullptr);
    if (refused)
        qFatal("the X server cannot attach the grabs' shared memory");
    // Pixels therefore has a full grab to show as soon as the object exists.
    Watch(QRect(QPoint(), m_screen));
}

ScreenWatch::~ScreenWatch()
{
    // The two requests need the connection, so they go before the disconnect.
    xcb_shm_detach(m_connection, m_segment);
    xcb_damage_destroy(m_connection, m_damage);
    xcb_disconnect(m_connection);
    shmdt(m_pixels);
}

QSize ScreenWatch::ScreenSize() const
{
    return m_screen;
}

ScreenWatch::Frame ScreenWatch::Watch(const QRect &area)
{
    // Clipped, since the server refuses a grab that reaches outside the screen: an area at x -10,
    // 100 wide, becomes one at 0, 90 wide.
    m_area = area & QRect(QPoint(), m_screen);
    const Frame frame = Grab(Session::NowNs());
    TakeReports(); // those of earlier changes
    return frame;
}

std::optional<ScreenWatch::Frame> ScreenWatch::Next(qint64 deadlineNs)
{
    pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    // Reports are read before the clock is looked at, so one that has already arrived counts even
    // when the deadline has passed.
    while (!TakeReports()) {
        const qint64 left = deadlineNs - Session::NowNs();
        if (left <= 0)
            return std::nullopt;
        // Whole milliseconds, rounded down but at least 1: 2,500,000 ns left gives 2, and 400,000
        // gives 1 rather than a busy loop on 0. Waking proves nothing by itself, so the loop reads
        // the queue again.
        poll(&socket, 1, int(std::max<qint64>(1, left / 1'000'000)));
    }
    return Grab(Session::NowNs());
}

bool ScreenWatch::TakeReports()
{
    bool touched = false;
    // The queue is emptied even after a hit: the grab that follows shows those changes too, and a
    // report left over would make the next wait end at once.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks an event sent by another client; the rest is the type.
        if ((event->response_type & 0x7f) == m_damageEvent) {
            const xcb_rectangle_t &r = reinterpret_cast<xcb_damage_notify_event_t *>(event)->area;
            touched = touched || m_area.intersects(QRect(r.x, r.y, r.width, r.height));
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection))
        qFatal("the X display went away");
    return touched;
}

ScreenWatch::Frame ScreenWatch::Grab(qint64 reportedNs)
{
    Frame frame;
    frame.reportedNs = reportedNs;
    // Still the previous grab's duration, as the member is replaced only at the end of this one; 0
    // for the first grab.
    frame.unreadNs = m_grabDurationNs;
    const qint64 start = Session::NowNs();
    const auto reply = Own(xcb_shm_get_image_reply(
        m_connection,
        xcb_shm_get_image(m_connection, m_root, qint16(m_area.x()), qint16(m_area.y()),
                          quint16(m_area.width()), quint16(m_area.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        nullptr));
    if (!reply)
        qFatal("the X server refused a grab of the screen");
    // The server packs the area's rows from the start of the segment without gaps, so only these
    // bytes belong to this grab; what lies after them may be from a larger one.
    frame.hash = qHashBits(m_pixels, size_t(m_area.width()) * m_area.height() * BytesPerPixel);
    frame.grabbedNs = Session::NowNs();
    m_grabDurationNs = frame.grabbedNs - start;
    return frame;
}

QImage ScreenWatch::Pixels() const
{
    // This QImage only borrows the segment, which the next grab overwrites; the copy gives the
    // caller pixels of its own.
    return QImage(m_pixels, m_area.width(), m_area.height(), m_area.width() * BytesPerPixel,
                  QImage::Format_RGB32)
        .copy();
}

QRect ScreenWatch::WindowOf(qint64 pid) const
{
    const xcb_atom_t pidAtom = Atom(m_connection, "_NET_WM_PID");
    // The window manager puts each top-level window in a frame of its own: two levels down.
    std::vector<xcb_window_t> level{m_root};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<xcb_window_t> children;
        for (const xcb_window_t parent : level) {
            const auto tree = Own(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr));
            // A window may vanish between two requests; its missing reply drops it from the search
            // instead of ending it.
            if (!tree)
                continue;
            const xcb_window_t *first = xcb_query_tree_children(tree.get());
            children.insert(children.end(), first,
                            first + xcb_query_tree_children_length(tree.get()));
        }
        for (const xcb_window_t window : children) {
            const auto property = Own(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr));
            // The length is in bytes: 4 means exactly one 32-bit value, the process id.
            if (!property || xcb_get_property_value_length(property.get()) != 4
                || *static_cast<const quint32 *>(xcb_get_property_value(property.get()))
                       != quint32(pid))
                continue;
            const auto attributes = Own(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
            // Viewable means that the window and all its ancestors are mapped, which passes over
            // hidden windows of the same process.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const auto geometry = Own(xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, window), nullptr));
            // The geometry's own position is relative to the parent, here perhaps a frame, so the
            // window's corner 0,0 is translated to the root's coordinates.
            const auto origin = Own(xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                nullptr));
            if (geometry && origin)
                return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        // Nothing matched among these windows, so their children are searched next.
        level = std::move(children);
    }
    return {};
}
