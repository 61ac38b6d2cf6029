/*
 * Emulates handle-based windows, messages and timers on top of Qt widgets. A registry hands out
 * integer handles for MWindow objects. Messages posted to a handle look the window up again when
 * they are delivered. One timer engine keeps every (handle, id) timer, and a single single-shot
 * QTimer runs what Manager's clock says is due. Each MWindow owns a WindowWidget that feeds Qt
 * events into its handlers, and owns its controls. Geometry and state are kept under m_mutex so
 * other threads can read them; widget changes go to the GUI thread through RunOnGui, guarded by
 * m_alive so they are dropped once the window object is gone.
 */
#include "ui/skin/Window.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <optional>
#include <unordered_map>

#include "ui/skin/Control.h"

namespace DUI {

// ------------------------------------------------------------ window handles

namespace {

// Handles start at 0x100 and grow by 4. `next` only increases, so a handle is never handed out
// twice in one process.
struct Registry {
    std::mutex mutex;
    std::uintptr_t next = 0x100;
    std::unordered_map<std::uintptr_t, MWindow*> windows;
    std::vector<std::uintptr_t> order; // creation order, for FindWindow
};

Registry& Windows() {
    static Registry r;
    return r;
}

// Stores the window under a fresh handle, both in the map and at the end of the creation order.
HWND Register(MWindow* w) {
    auto& r = Windows();
    std::lock_guard lock(r.mutex);
    std::uintptr_t id = r.next;
    r.next += 4;
    r.windows.emplace(id, w);
    r.order.push_back(id);
    return reinterpret_cast<HWND>(id);
}

// Removes the handle from both the map and the order, keeping them in step as FindWindow requires.
void Unregister(HWND h) {
    auto& r = Windows();
    std::lock_guard lock(r.mutex);
    auto id = reinterpret_cast<std::uintptr_t>(h);
    r.windows.erase(id);
    r.order.erase(std::remove(r.order.begin(), r.order.end(), id), r.order.end());
}

// ------------------------------------------------------------- timer engine

constexpr UINT kMTimerId = 0x7FFF0001u;
// Timers of single controls: this base plus the control's identifier.
constexpr UINT kControlTimerBase = 0x7F000000u;
// End of the range, not included: control identifiers 0..0xFFFF map to timers. kMTimerId lies
// above this range, so a control timer never takes it.
constexpr UINT kControlTimerEnd = 0x7F010000u;

// `due` is in clock ticks and wraps at 32 bits. Comparisons go through a signed difference, so
// they stay correct across the wrap.
struct TimerEntry {
    HWND hwnd;
    UINT id;
    std::uint32_t period;
    std::uint32_t due;
};

struct TimerEngine {
    std::mutex mutex;
    std::vector<TimerEntry> entries;
    QTimer* tick = nullptr; // GUI thread

    // Setting a timer that already exists for this handle and id replaces its period and restarts
    // it from now. Example: now 5000 with period 250 gives due 5250. The rescheduling runs on the
    // GUI thread because the QTimer lives there.
    void Set(HWND h, UINT id, std::uint32_t period) {
        std::uint32_t now = Manager::GetClock().TickCount();
        {
            std::lock_guard lock(mutex);
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const TimerEntry& e) { return e.hwnd == h && e.id == id; });
            if (it != entries.end()) {
                it->period = period;
                it->due = now + period;
            } else {
                entries.push_back({h, id, period, now + period});
            }
        }
        Manager::RunOnGui([this] { Reschedule(); });
    }

    void Kill(HWND h, UINT id) {
        // Nothing is rescheduled here. The next wake-up finds nothing due for this timer, and
        // RunDue reschedules from what remains.
        std::lock_guard lock(mutex);
        std::erase_if(entries, [&](const TimerEntry& e) { return e.hwnd == h && e.id == id; });
    }

    void KillAll(HWND h) {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [&](const TimerEntry& e) { return e.hwnd == h; });
    }

    // GUI thread. The real timer only wakes us up; what is due is decided
    // by the clock, so a virtual clock in tests fires nothing by itself.
    void Reschedule() {
        // The QTimer is created on first use and parented to the application. Its timeout only
        // runs RunDueTimers.
        if (!tick) {
            tick = new QTimer(QCoreApplication::instance());
            tick->setSingleShot(true);
            QObject::connect(tick, &QTimer::timeout, [] { Manager::RunDueTimers(); });
        }
        std::uint32_t now = Manager::GetClock().TickCount();
        std::int64_t wait = -1;
        {
            std::lock_guard lock(mutex);
            for (const auto& e : entries) {
                // An overdue entry waits 0. Example: due 5250 at now 5300 gives -50, which becomes
                // 0.
                std::int64_t left = std::max<std::int32_t>(0, std::int32_t(e.due - now));
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        // No entries stops the wake-up. Otherwise it fires when the next timer is due, but at
        // least once a second.
        if (wait < 0)
            tick->stop();
        else
            tick->start(int(std::min<std::int64_t>(wait, 1000)));
    }

    // Collects what is due under the lock and moves each one's next due to now plus its period, at
    // least 1. Ticks that were missed therefore fire once, not in a burst: period 100, due 1000,
    // now 1350 fires once and next falls due at 1450. Handlers run without the lock so they can
    // set or kill timers.
    int RunDue() {
        std::uint32_t now = Manager::GetClock().TickCount();
        std::vector<std::pair<HWND, UINT>> fire;
        {
            std::lock_guard lock(mutex);
            for (auto& e : entries) {
                if (std::int32_t(e.due - now) <= 0) {
                    fire.emplace_back(e.hwnd, e.id);
                    e.due = now + std::max<std::uint32_t>(1, e.period);
                }
            }
        }
        for (auto [h, id] : fire) {
            // A handler may kill its own or another timer: check it still runs.
            bool still = false;
            {
                std::lock_guard lock(mutex);
                still = std::any_of(entries.begin(), entries.end(),
                                    [&](const TimerEntry& e) { return e.hwnd == h && e.id == id; });
            }
            if (!still)
                continue;
            // The window may have been destroyed by an earlier handler in this same pass.
            if (MWindow* w = FromHandle(h))
                w->DispatchTimer(id);
        }
        Reschedule();
        // The count includes timers that were skipped because a handler killed them before their
        // turn.
        return int(fire.size());
    }
};

TimerEngine& Timers() {
    static TimerEngine t;
    return t;
}

} // namespace

int Manager::RunDueTimers() {
    return Timers().RunDue();
}

// Unknown or destroyed handles, and a null one, give nullptr. The pointer is used after the lock
// is released.
MWindow* FromHandle(HWND hwnd) {
    auto& r = Windows();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == r.windows.end() ? nullptr : it->second;
}

bool IsWindow(HWND hwnd) {
    return hwnd && FromHandle(hwnd) != nullptr;
}

// Copies the list under the registry lock and compares outside it, because GetTitle takes each
// window's own mutex. An empty criterion matches any window, and the first match in creation order
// wins.
HWND FindWindow(const std::string& className, const std::string& title) {
    std::vector<std::pair<std::uintptr_t, MWindow*>> list;
    {
        auto& r = Windows();
        std::lock_guard lock(r.mutex);
        for (auto id : r.order)
            list.emplace_back(id, r.windows[id]);
    }
    for (auto [id, w] : list) {
        if ((className.empty() || w->GetWindowClassName() == className) &&
            (title.empty() || w->GetTitle() == title))
            return reinterpret_cast<HWND>(id);
    }
    return nullptr;
}

// Every registered window, in creation order.
std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> list;
    auto& r = Windows();
    std::lock_guard lock(r.mutex);
    for (auto id : r.order)
        list.push_back(reinterpret_cast<HWND>(id));
    return list;
}

// False for an unknown handle, or when there is no application to post to.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd))
        return false;
    // Always queued, also from the GUI thread, as a posted message is. The
    // window is looked up again on delivery: it may be gone by then.
    return Manager::Post([=] {
        if (MWindow* w = FromHandle(hwnd))
            w->DispatchWindowMessage(msg, wParam, lParam);
    });
}

// On the GUI thread the handler runs directly. From another thread the call is queued and the
// caller blocks until the GUI thread has run it. The result is 0 when the window is unknown or
// gone, or when nothing could be queued.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Manager::IsGuiThread()) {
        MWindow* w = FromHandle(hwnd);
        return w ? w->DispatchWindowMessage(msg, wParam, lParam) : 0;
    }
    if (!IsWindow(hwnd))
        return 0;
    auto result = std::make_shared<std::promise<LRESULT>>();
    std::future<LRESULT> answer = result->get_future();
    bool queued = Manager::Post([=] {
        MWindow* w = FromHandle(hwnd);
        result->set_value(w ? w->DispatchWindowMessage(msg, wParam, lParam) : 0);
    });
    return queued ? answer.get() : 0;
}

MRect GetWorkArea() {
    if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        // Qt's right and bottom are inclusive while MRect's are one past: an available width of
        // 1920 at x 0 gives right 1919, stored as 1920. Without a screen a fixed 1920 x 1080 area
        // is assumed.
        return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    return {0, 0, 1920, 1080};
}

// ------------------------------------------------------------ paint manager

void PaintManager::SetBackColor(COLORREF fill, COLORREF frame) {
    // Once set, a colour pair stays in use; PaintBackground prefers it to the default dark panel.
    std::lock_guard lock(m_mutex);
    m_hasColor = true;
    m_colors[0] = fill;
    m_colors[1] = frame;
}

bool PaintManager::HasBackColor() const {
    return ReadLocked(m_mutex, m_hasColor);
}

COLORREF PaintManager::GetBackColor(int index) const {
    std::lock_guard lock(m_mutex);
    // Any index other than 1 reads the fill colour.
    return m_colors[index == 1 ? 1 : 0];
}

// ------------------------------------------------------------ window widget

class WindowWidget : public QWidget {
public:
    // WA_DeleteOnClose is off so that a close never deletes the widget. Mouse tracking sends moves
    // without a button too, for OnMouseMove and the resize cursor.
    WindowWidget(MWindow* owner, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), m_owner(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
    }
    // After this every event handler returns at once. DestroyWindow calls it because the widget
    // itself is deleted only later.
    void Detach() { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_owner)
            return;
        // The background is drawn with this painter; OnPaint receives no painter.
        QPainter p(this);
        m_owner->PaintBackground(p, rect());
        m_owner->OnPaint();
    }
    // Moves and resizes both go to HandleResize, which records the rectangle; layout runs only
    // when the size changed.
    void resizeEvent(QResizeEvent*) override {
        if (m_owner)
            m_owner->HandleResize();
    }
    void moveEvent(QMoveEvent*) override {
        if (m_owner)
            m_owner->HandleResize();
    }
    void closeEvent(QCloseEvent* e) override {
        // The window decides through its close handling; Qt must not hide
        // or delete it behind our back.
        e->ignore();
        if (m_owner)
            m_owner->DispatchWindowMessage(WM_CLOSE, 0, 0);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!m_owner)
            return;
        MPoint p{int(e->position().x()), int(e->position().y())};
        if (e->button() == Qt::LeftButton) {
            // A press on a resize edge starts a system resize and goes no further, so
            // OnLButtonDown is not called for it.
            const Qt::Edges edges = ResizeEdges(e->position().toPoint());
            if (edges && windowHandle()) {
                ++m_owner->m_resizeCount;
                windowHandle()->startSystemResize(edges);
                return;
            }
            // A move waits for the drag: a click or a tap that starts a
            // system move would leave the window following the pointer.
            m_pressPos = e->position().toPoint();
            // Arming needs a window that is not maximised and a press inside the caption; with no
            // caption height set, anywhere in the window arms it.
            m_moveArmed =
                !m_owner->IsMaximized() && (m_owner->m_captionHeight <= 0 || p.y < m_owner->m_captionHeight);
            m_owner->OnLButtonDown(p);
        } else if (e->button() == Qt::RightButton) {
            m_owner->OnRButtonDown(p);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!m_owner)
            return;
        MPoint p{int(e->position().x()), int(e->position().y())};
        if (e->button() == Qt::LeftButton) {
            // Releasing before the drag distance was reached leaves the window where it is.
            m_moveArmed = false;
            m_owner->OnLButtonUp(p);
        } else if (e->button() == Qt::RightButton) {
            m_owner->OnRButtonUp(p);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!m_owner)
            return;
        const MPoint p{int(e->position().x()), int(e->position().y())};
        // A double click on the caption of a window that can be sized
        // maximises or restores it, as a desktop's own title bars do.
        if (e->button() == Qt::LeftButton && m_owner->m_resizable && m_owner->m_captionHeight > 0 &&
            p.y < m_owner->m_captionHeight) {
            m_moveArmed = false;
            m_owner->OnMaximize();
            return;
        }
        m_owner->OnLButtonDblClk(p);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_owner)
            return;
        const QPoint at = e->position().toPoint();
        // Distance is the Manhattan length from the press point, measured against the platform's
        // drag threshold. The move starts once per press.
        if (m_moveArmed && (e->buttons() & Qt::LeftButton) &&
            (at - m_pressPos).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            m_moveArmed = false;
            ++m_owner->m_moveCount;
            if (windowHandle())
                windowHandle()->startSystemMove();
            return;
        }
        // The cursor is updated only while no left button is held, so it does not change in the
        // middle of a drag.
        if (!(e->buttons() & Qt::LeftButton))
            UpdateResizeCursor(ResizeEdges(at));
        m_owner->OnMouseMove({at.x(), at.y()});
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!m_owner)
            return;
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter maps to the OK control id and Escape to the cancel control id. A key fires a click
        // only when that control exists in this window.
        const int id = enter ? m_owner->m_okKey : e->key() == Qt::Key_Escape ? m_owner->m_cancelKey : 0;
        if (id != 0 && m_owner->GetControl(id)) {
            m_owner->NotifyControl(id, NOTIFY_CLICK, 0, 0);
            return;
        }
        // A modal dialog without its own cancel button still leaves with
        // Escape, through its close operation, as its close button would.
        if (e->key() == Qt::Key_Escape && m_owner->m_cancelKey == 0 && m_owner->m_escapeCloses &&
            parentWidget() && m_owner->IsModalRunning()) {
            m_owner->OnClose();
            return;
        }
        m_owner->OnKeyDown(e->key());
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (m_owner)
            m_owner->OnKeyUp(e->key());
    }
    void changeEvent(QEvent* e) override {
        // The base class handles the change first.
        QWidget::changeEvent(e);
        // Losing the activation (a click elsewhere) closes some pop-ups.
        if (e->type() == QEvent::ActivationChange && m_owner)
            m_owner->OnNcActivate(isActiveWindow());
        if (e->type() == QEvent::WindowStateChange && m_owner) {
            // The window's own maximised and minimised flags follow what Qt reports, so state
            // changed by the system shows in IsMaximized and IsMinimized.
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_maximized = isMaximized();
            m_owner->m_minimized = isMinimized();
        }
        // A right-to-left language mirrors the layout: every control moves.
        if (e->type() == QEvent::LayoutDirectionChange && m_owner)
            m_owner->SyncAllControls();
    }

private:
    // The edges a press at `p` would resize; none unless the window is
    // resizable and not maximised.
    Qt::Edges ResizeEdges(QPoint p) const {
        // Each side is a band `b` px deep. Example: width 400 with b = 6 gives the left edge for x
        // < 6 and the right edge for x >= 394. Corners combine two edges.
        Qt::Edges edges;
        if (!m_owner || !m_owner->m_resizable || m_owner->IsMaximized() || isMaximized())
            return edges;
        const int b = m_owner->m_resizeBorder;
        if (p.x() < b)
            edges |= Qt::LeftEdge;
        if (p.x() >= width() - b)
            edges |= Qt::RightEdge;
        if (p.y() < b)
            edges |= Qt::TopEdge;
        if (p.y() >= height() - b)
            edges |= Qt::BottomEdge;
        return edges;
    }
    void UpdateResizeCursor(Qt::Edges edges) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // Top-left and bottom-right take the falling diagonal cursor; the other two corners take
        // the rising one.
        if (horizontal && vertical)
            shape = (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                        ? Qt::SizeFDiagCursor
                        : Qt::SizeBDiagCursor;
        else if (horizontal)
            shape = Qt::SizeHorCursor;
        else if (vertical)
            shape = Qt::SizeVerCursor;
        if (shape == Qt::ArrowCursor)
            unsetCursor();
        else
            setCursor(shape);
    }

    MWindow* m_owner;
    QPoint m_pressPos;
    bool m_moveArmed = false;
};

// ------------------------------------------------------------------ MWindow

MWindow::MWindow() : m_alive(std::make_shared<bool>(true)) {}

void MWindow::SetCaptionHeight(int height) {
    // Negative heights become 0, which makes any left press arm a window move.
    m_captionHeight = std::max(0, height);
}

void MWindow::SetResizable(bool resizable, MSize minimum, int border) {
    // A border of at least 1 px is kept. The minimum size applies only to an existing widget and
    // is reset to 0 when sizing is turned off.
    m_resizable = resizable;
    m_resizeBorder = std::max(1, border);
    if (m_widget)
        m_widget->setMinimumSize(resizable ? std::max(0, minimum.cx) : 0,
                                 resizable ? std::max(0, minimum.cy) : 0);
}

int MWindow::SystemMoveCount() const {
    return m_moveCount;
}

int MWindow::SystemResizeCount() const {
    return m_resizeCount;
}

void MWindow::SetDialogKeys(int okId, int cancelId) {
    // An id of 0 means no control answers that key. Strong focus lets the window itself take keys
    // when no field has the focus.
    m_okKey = okId;
    m_cancelKey = cancelId;
    // Keys reach the window itself when no field has the focus.
    if (m_widget)
        m_widget->setFocusPolicy(Qt::StrongFocus);
}

MWindow::~MWindow() {
    *m_alive = false;
    if (m_loop)
        m_loop->exit(0);
    DestroyWindow();
}

QWidget* MWindow::GetWidget() const {
    return m_widget;
}

bool MWindow::IsCreated() const {
    return m_hwnd != nullptr;
}

QWidget* MWindow::MakeWidget(QWidget* owner, std::uint32_t exStyle) {
    // Every window is frameless; the caption and border are the window's own drawing. MenuWnd
    // replaces this method to make a QMenu instead.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOOLWINDOW)
        flags |= Qt::Tool;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return new WindowWidget(this, owner, flags);
}

bool MWindow::Create(HWND parent, const std::string& title, std::uint32_t style, std::uint32_t exStyle,
                     const MRect& rect) {
    // Fails on a second Create or off the GUI thread. An unknown parent handle gives an unowned
    // top-level window.
    if (m_hwnd || !Manager::IsGuiThread())
        return false;
    MWindow* owner = FromHandle(parent);
    QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;
    // Menus, file choosers and message boxes Qt draws follow the theme.
    Manager::UseThemeLook();
    QWidget* w = MakeWidget(ownerWidget, exStyle);
    m_widget = w;
    // Qt deletes an owned top-level with its owner; forget it then.
    QObject::connect(w, &QObject::destroyed, [this, alive = m_alive] {
        if (*alive)
            m_widget = nullptr;
    });
    {
        std::lock_guard lock(m_mutex);
        m_title = title;
        m_rect = rect;
        m_topmost = (exStyle & WS_EX_TOPMOST) != 0;
        m_layered = (exStyle & WS_EX_LAYERED) != 0;
    }
    w->setWindowTitle(QString::fromUtf8(title.c_str()));
    if (m_layered)
        w->setAttribute(Qt::WA_TranslucentBackground);
    // While set, resize events from setGeometry and from setup only record the rectangle; they run
    // no layout.
    m_inInit = true;
    w->setGeometry(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
    // The handle exists before OnCreate and InitUI, so code inside them may already post to the
    // window and set timers.
    m_hwnd = Register(this);
    OnCreate();
    InitUI(GetClientRect());
    m_inInit = false;
    OnInitDialog();
    MRect client = GetClientRect();
    // The size is recorded before the first layout, so HandleResize lays out again only when the
    // size really changes.
    m_laidOut = {client.Width(), client.Height()};
    UISize(client);
    OrderTabsByPosition();
    UpdateShape();
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return true;
}

void MWindow::DestroyWindow() {
    // A second call finds no handle and does nothing. Off the GUI thread the call is queued there,
    // and it is dropped if the object is destroyed first.
    if (!m_hwnd)
        return;
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this] { DestroyWindow(); }, m_alive);
        return;
    }
    HWND h = m_hwnd;
    // OnDestroy runs while the handle and the controls still exist. Timers and the handle go next,
    // so nothing new reaches this window.
    OnDestroy();
    Timers().KillAll(h);
    Unregister(h);
    m_hwnd = nullptr;
    // A modal run ends with the result stored so far.
    if (m_loop)
        m_loop->exit(m_modalResult);
    std::vector<std::unique_ptr<MControl>> controls;
    {
        std::lock_guard lock(m_mutex);
        controls.swap(m_controls);
        m_mtimerControls.clear();
        m_focus = nullptr;
        m_visible = false;
    }
    // The controls and the widgets go on the next turn of the event loop:
    // this may run inside a handler of one of them (a click that closes its
    // window) whose code is still on the stack.
    for (auto& control : controls)
        control->DetachFromWindow();
    QWidget* w = m_widget;
    m_widget = nullptr;
    if (w) {
        if (auto* ww = dynamic_cast<WindowWidget*>(w))
            ww->Detach();
        w->hide();
    }
    // The controls and the widget travel together in one shared object, so one queued call frees
    // them in the order the comment below requires.
    struct Doomed {
        std::vector<std::unique_ptr<MControl>> controls;
        QWidget* widget;
    };
    // Children before the window widget: their widgets are its children.
    auto doomed = std::make_shared<Doomed>(Doomed{std::move(controls), w});
    auto bury = [doomed] {
        doomed->controls.clear();
        delete doomed->widget;
        doomed->widget = nullptr;
    };
    // With no application to post to, they are freed at once.
    if (!Manager::Post(bury))
        bury();
    PostNcDestroy();
}

int MWindow::ShowModal(bool show) {
    // Returns -1 without a window or a widget, off the GUI thread, or when a modal run is already
    // in progress on this window. The result starts at 0.
    if (!m_hwnd || !m_widget || !Manager::IsGuiThread() || m_loop)
        return -1;
    m_modalResult = 0;
    if (show) {
        // Modality is set only while the widget is hidden; a window that is already shown keeps
        // its current modality.
        if (!m_widget->isVisible())
            m_widget->setWindowModality(Qt::ApplicationModal);
        ApplyShow(SW_SHOW);
        // A dialog that answers Enter and Escape takes the keyboard with it.
        if (m_okKey != 0 || m_cancelKey != 0) {
            m_widget->activateWindow();
            m_widget->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    QEventLoop loop;
    m_loop = &loop;
    auto alive = m_alive;
    // Blocks in a nested event loop until EndModal, DestroyWindow or the destructor exits it.
    loop.exec(QEventLoop::DialogExec);
    if (!*alive)
        return 0; // destroyed during the run
    // The widget is hidden and made non-modal again, so the same window can be run again later.
    m_loop = nullptr;
    if (m_widget) {
        m_widget->hide();
        m_widget->setWindowModality(Qt::NonModal);
    }
    {
        std::lock_guard lock(m_mutex);
        m_visible = false;
    }
    return m_modalResult;
}

void MWindow::EndModal(int result) {
    // Callable from any thread: the result is stored and the loop exited on the GUI thread. With
    // no loop running only the result is stored.
    Manager::RunOnGui(
        [this, result] {
            m_modalResult = result;
            if (m_loop)
                m_loop->exit(result);
        },
        m_alive);
}

bool MWindow::IsModalRunning() const {
    return m_loop != nullptr;
}

void MWindow::OnClose() {
    // Closing a modal window ends the run with result 2; any other window is destroyed.
    if (m_loop)
        EndModal(2);
    else
        DestroyWindow();
}

LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    // Example: PostMessage(h, WM_CLOSE, 1, 0) during ShowModal makes it return 1, while wParam 0
    // goes through OnClose.
    if (msg == WM_CLOSE) {
        // A close request ending a modal run may carry the result.
        if (m_loop && wParam != 0)
            EndModal(int(wParam));
        else
            OnClose();
    }
    return 0;
}

LRESULT MWindow::DispatchWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A true from PreTranslateMessage consumes the message; the result is then 0.
    if (PreTranslateMessage(msg, wParam, lParam))
        return 0;
    return OnWindowMessage(msg, wParam, lParam);
}

void MWindow::DispatchTimer(UINT id) {
    // The animation timer ticks every listed control, from a copy so that a control may unlist
    // itself during its tick.
    if (id == kMTimerId) {
        std::vector<MControl*> list;
        {
            std::lock_guard lock(m_mutex);
            list = m_mtimerControls;
        }
        for (auto* c : list)
            c->OnMTimer();
        return;
    }
    // Control timers carry the control id as an offset: 0x7F000005 goes to control 5. If that
    // control is gone, the timer is killed.
    if (id >= kControlTimerBase && id < kControlTimerEnd) {
        if (MControl* c = GetControl(int(id - kControlTimerBase)))
            c->OnControlTimer();
        else
            KillTimer(id);
        return;
    }
    OnTimer(id);
}

LRESULT MWindow::NotifyControl(int id, int code, WPARAM param, LPARAM extra) {
    return OnMessage(id, code, param, extra);
}

void MWindow::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
}

void MWindow::OnMaximize() {
    // Toggles between maximised and restored, going by the recorded state.
    ShowWindow(IsMaximized() ? SW_RESTORE : SW_MAXIMIZE);
}

// ---------------------------------------------------------------- showing

void MWindow::ShowWindow(int cmd) {
    {
        // The state is recorded at once so other threads read it at once; the widget follows later
        // on the GUI thread. SW_SHOW and other commands leave the maximised and minimised flags as
        // they are.
        std::lock_guard lock(m_mutex);
        m_visible = cmd != SW_HIDE;
        if (cmd == SW_MAXIMIZE)
            m_maximized = true;
        if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)
            m_maximized = m_minimized = false;
        if (cmd == SW_MINIMIZE)
            m_minimized = true;
    }
    Manager::RunOnGui([this, cmd] { ApplyShow(cmd); }, m_alive);
}

void MWindow::ApplyShow(int cmd) {
    if (!m_widget)
        return;
    // Commands not listed, SW_SHOW among them, just show the widget in its current state.
    switch (cmd) {
    case SW_HIDE:
        m_widget->hide();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        m_widget->showNormal();
        break;
    case SW_MAXIMIZE:
        m_widget->showMaximized();
        break;
    case SW_MINIMIZE:
        m_widget->showMinimized();
        break;
    default:
        m_widget->show();
        break;
    }
    std::lock_guard lock(m_mutex);
    m_visible = cmd != SW_HIDE;
}

bool MWindow::IsWindowVisible() const {
    return ReadLocked(m_mutex, m_visible);
}

bool MWindow::IsTopmost() const {
    return ReadLocked(m_mutex, m_topmost);
}

bool MWindow::IsMaximized() const {
    return ReadLocked(m_mutex, m_maximized);
}

bool MWindow::IsMinimized() const {
    return ReadLocked(m_mutex, m_minimized);
}

std::string MWindow::GetTitle() const {
    return ReadLocked(m_mutex, m_title);
}

void MWindow::SetTitle(const std::string& title) {
    {
        std::lock_guard lock(m_mutex);
        m_title = title;
    }
    Manager::RunOnGui(
        [this, title] {
            if (m_widget)
                m_widget->setWindowTitle(QString::fromUtf8(title.c_str()));
        },
        m_alive);
}

// ---------------------------------------------------------------- geometry

MRect MWindow::GetClientRect() const {
    std::lock_guard lock(m_mutex);
    // The client rectangle always starts at 0,0 and has the window's size, since the windows have
    // no frame.
    return {0, 0, m_rect.Width(), m_rect.Height()};
}

MRect MWindow::GetWindowRect() const {
    return ReadLocked(m_mutex, m_rect);
}

MPoint MWindow::ClientToScreen(MPoint p) const {
    std::lock_guard lock(m_mutex);
    return {p.x + m_rect.left, p.y + m_rect.top};
}

void MWindow::HandleResize() {
    if (!m_widget)
        return;
    // The rectangle is taken from the widget's geometry, since the move or resize may have come
    // from the system.
    QRect g = m_widget->geometry();
    MRect r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    {
        std::lock_guard lock(m_mutex);
        m_rect = r;
    }
    // MoveWindow records the new rectangle at once for other threads, so
    // compare with what the layout last saw.
    bool sized = MSize{r.Width(), r.Height()} != m_laidOut;
    if (sized && !m_inInit)
        m_laidOut = {r.Width(), r.Height()};
    OnWindowPosChanged(r);
    if (sized && !m_inInit) {
        OnSize(0, r.Width(), r.Height());
        UISize(GetClientRect());
        OrderTabsByPosition();
    }
    // Mirrored, a control's place depends on the window's width too.
    if (sized && m_widget->isRightToLeft())
        SyncAllControls();
    UpdateShape();
}

void MWindow::SyncAllControls() {
    for (MControl* c : GetControls())
        c->SyncNow();
}

void MWindow::UpdateShape() {
    if (!m_widget)
        return;
    std::string bk = ReadLocked(m_mutex, m_bkImage);
    // The shape follows the background image's alpha. There is no mask without an image, with an
    // opaque image, when maximised or at an empty size.
    const QImage img = ImageCache::Get(bk);
    const QSize size = m_widget->size();
    if (img.isNull() || !img.hasAlphaChannel() || m_widget->isMaximized() || size.isEmpty()) {
        if (!m_shapeImage.empty())
            m_widget->clearMask();
        m_shapeImage.clear();
        m_shapeSize = {};
        return;
    }
    // The mask is rebuilt only when the size or the image name has changed since the last one.
    if (size == m_shapeSize && bk == m_shapeImage)
        return;
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        PaintBackground(p, shape.rect());
    }
    // The background is painted into a transparent image, and the pixels it leaves transparent are
    // cut out of the window.
    const QRegion region(QBitmap::fromImage(shape.createAlphaMask()));
    // An image that covers the whole window needs no shape.
    if (region == QRegion(QRect(QPoint(0, 0), size)))
        m_widget->clearMask();
    else
        m_widget->setMask(region);
    m_shapeSize = size;
    m_shapeImage = std::move(bk);
}

void MWindow::SetContentScale(double scale) {
    // Values of 0.1 or less become 1.0.
    m_contentScale.store(scale > 0.1 ? scale : 1.0);
}

void MWindow::OrderTabsByPosition() {
    if (!m_widget)
        return;
    // Tab walks the controls as they are read: row by row, left to right.
    // Controls whose tops lie within a few pixels count as one row, so a
    // label-high difference does not reorder a row of buttons.
    constexpr int kRowTolerance = 8;
    struct Stop {
        QWidget* widget;
        QPoint at;
        int row = 0;
    };
    std::vector<Stop> chain;
    for (QWidget* w : m_widget->findChildren<QWidget*>()) {
        // Only widgets that take Tab focus and belong to this window take part; pop-ups and other
        // top-levels among the children are left out.
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == m_widget)
            chain.push_back({w, w->mapTo(m_widget, QPoint(0, 0))});
    }
    // Rows first (a tolerance inside the comparison would not order
    // consistently), then left to right within each row.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const Stop& a, const Stop& b) { return a.at.y() < b.at.y(); });
    int row = 0;
    for (size_t i = 1, rowTop = 0; i < chain.size(); ++i) {
        // A row is measured from its first control, not from the previous one. Tops 0, 6 and 12
        // give rows 0, 0 and 1, since 12 - 0 exceeds 8.
        if (chain[i].at.y() - chain[rowTop].at.y() > kRowTolerance) {
            rowTop = i;
            ++row;
        }
        chain[i].row = row;
    }
    std::stable_sort(chain.begin(), chain.end(), [](const Stop& a, const Stop& b) {
        return a.row != b.row ? a.row < b.row : a.at.x() < b.at.x();
    });
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1].widget, chain[i].widget);
}

void MWindow::MoveWindow(const MRect& rect, bool /*repaint*/) {
    MRect r = rect;
    // OnWindowPosChanging may adjust the rectangle. The result is recorded at once for readers on
    // any thread, and the widget follows on the GUI thread at least 1 x 1.
    OnWindowPosChanging(r);
    {
        std::lock_guard lock(m_mutex);
        m_rect = r;
    }
    Manager::RunOnGui(
        [this, r] {
            if (m_widget)
                m_widget->setGeometry(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
        },
        m_alive);
}

// Width and height become right and bottom: (10, 20, 300, 200) gives the rectangle 10,20 to
// 310,220.
void MWindow::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
    MoveWindow(MRect{x, y, x + cx, y + cy}, repaint);
}

bool MWindow::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    // Before Create it returns false. Moving keeps the current size and sizing keeps the current
    // position. Only HWND_TOPMOST and HWND_NOTOPMOST change the stacking; any other `after` is
    // ignored. With both show and hide flags, the hide comes last and wins.
    if (!m_hwnd)
        return false;
    MRect cur = GetWindowRect();
    MRect r = cur;
    if (!(flags & SWP_NOMOVE))
        r = {x, y, x + cur.Width(), y + cur.Height()};
    if (!(flags & SWP_NOSIZE))
        r.right = r.left + cx, r.bottom = r.top + cy;
    if (r != cur)
        MoveWindow(r);
    if (!(flags & SWP_NOZORDER) && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        bool top = after == HWND_TOPMOST;
        {
            std::lock_guard lock(m_mutex);
            m_topmost = top;
        }
        Manager::RunOnGui(
            [this, top] {
                if (!m_widget)
                    return;
                bool shown = m_widget->isVisible();
                m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (shown) // changing the flags hides a shown window
                    m_widget->show();
            },
            m_alive);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return true;
}

void MWindow::CenterWindow(HWND relativeTo) {
    // Centres on another window when the handle names one, else on the work area. Example: an area
    // 0..1920 wide and a window 400 wide give x = 760.
    MRect area = GetWorkArea();
    if (MWindow* other = FromHandle(relativeTo))
        area = other->GetWindowRect();
    MRect cur = GetWindowRect();
    int x = area.left + (area.Width() - cur.Width()) / 2;
    int y = area.top + (area.Height() - cur.Height()) / 2;
    MoveWindow(MRect{x, y, x + cur.Width(), y + cur.Height()});
}

// -------------------------------------------------------------- appearance

void MWindow::InvalidateRect(const MRect* rect) {
    std::optional<MRect> r;
    // A null rectangle repaints the whole window.
    if (rect)
        r = *rect;
    Manager::RunOnGui(
        [this, r] {
            if (!m_widget)
                return;
            if (r)
                m_widget->update(r->left, r->top, r->Width(), r->Height());
            else
                m_widget->update();
        },
        m_alive);
}

void MWindow::SetIcon(HICON icon, bool /*big*/) {
    {
        std::lock_guard lock(m_mutex);
        m_icon = icon;
    }
    Manager::RunOnGui(
        [this, icon] {
            if (m_widget && icon)
                m_widget->setWindowIcon(*icon);
        },
        m_alive);
}

HICON MWindow::GetIcon() const {
    return ReadLocked(m_mutex, m_icon);
}

bool MWindow::LoadBKImage(const std::string& image) {
    {
        std::lock_guard lock(m_mutex);
        m_bkImage = image;
    }
    Manager::RunOnGui([this] { UpdateShape(); }, m_alive);
    InvalidateRect();
    return !ImageCache::Get(image).isNull();
}

void MWindow::SetBackMode(int mode, int value) {
    {
        std::lock_guard lock(m_mutex);
        m_bkMode = mode;
        m_bkValue = value;
    }
    InvalidateRect();
}

void MWindow::SetLayeredWindow(bool layered) {
    {
        std::lock_guard lock(m_mutex);
        m_layered = layered;
    }
    Manager::RunOnGui(
        [this, layered] {
            if (m_widget)
                m_widget->setAttribute(Qt::WA_TranslucentBackground, layered);
        },
        m_alive);
}

void MWindow::PaintBackground(QPainter& p, const QRect& rect) {
    // An image comes first, then a colour pair set through the paint manager, then the default
    // dark panel. In mode 1 the image is nine-sliced, with `value` as all four margins; any other
    // mode stretches it.
    std::string bk;
    int mode = 0, value = 0;
    bool layered = false;
    {
        std::lock_guard lock(m_mutex);
        bk = m_bkImage;
        mode = m_bkMode;
        value = m_bkValue;
        layered = m_layered;
    }
    QImage img = ImageCache::Get(bk);
    if (!img.isNull()) {
        if (mode == 1)
            DrawNineSlice(p, rect, img, img.rect(), value, value, value, value);
        else
            p.drawImage(rect, img);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (m_PaintManager.HasBackColor()) {
        p.fillRect(rect, FromColorRef(m_PaintManager.GetBackColor(0)));
        p.setPen(FromColorRef(m_PaintManager.GetBackColor(1)));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        return;
    }
    // Without an image the window is a dark panel with a faint frame; a
    // layered window keeps rounded corners.
    QColor fill(0x15, 0x17, 0x1C), frame(0x2E, 0x33, 0x3D);
    if (layered) {
        p.setBrush(fill);
        p.setPen(frame);
        p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    } else {
        p.fillRect(rect, fill);
        p.setPen(frame);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// ------------------------------------------------------------------ timers

bool MWindow::SetTimer(UINT id, UINT ms) {
    // Fails before Create, when there is no handle yet.
    if (!m_hwnd)
        return false;
    Timers().Set(m_hwnd, id, ms);
    return true;
}

void MWindow::KillTimer(UINT id) {
    // Timers are keyed by handle, so this has no effect once the window is destroyed.
    Timers().Kill(m_hwnd, id);
}

void MWindow::SetMTimer(UINT period) {
    // Animation faster than a display frame only burns processor time.
    constexpr UINT kFrame = 16;
    // Period 0 stops the animation timer; any other period is raised to at least 16 ms, so 5
    // becomes 16.
    if (period == 0)
        KillTimer(kMTimerId);
    else
        SetTimer(kMTimerId, std::max(period, kFrame));
}

void MWindow::SetControlTimer(const MControl& control, UINT ms) {
    // Controls with a negative id or an id of 0x10000 or more get no timer, and the call is
    // silently ignored.
    const int id = control.GetID();
    if (id >= 0 && UINT(id) < kControlTimerEnd - kControlTimerBase)
        SetTimer(kControlTimerBase + UINT(id), ms);
}

void MWindow::KillControlTimer(const MControl& control) {
    const int id = control.GetID();
    if (id >= 0 && UINT(id) < kControlTimerEnd - kControlTimerBase)
        KillTimer(kControlTimerBase + UINT(id));
}

void MWindow::AddMTimer(MControl* control) {
    // Listing the same control twice has no effect, so it ticks once per timer.
    std::lock_guard lock(m_mutex);
    if (std::find(m_mtimerControls.begin(), m_mtimerControls.end(), control) == m_mtimerControls.end())
        m_mtimerControls.push_back(control);
}

void MWindow::RemoveMTimer(MControl* control) {
    std::lock_guard lock(m_mutex);
    std::erase(m_mtimerControls, control);
}

// ---------------------------------------------------------------- controls

MControl* MWindow::CreateControl(const std::string& className, int id, const MRect& rect,
                                 const std::string& title, int /*flag1*/, int /*flag2*/, MControl* parent) {
    // Needs a created window on the GUI thread, and an unknown class name gives nullptr. The
    // window owns the control from before Attach, so even a failing Attach leaves it to be freed
    // with the window.
    if (!m_widget || !Manager::IsGuiThread())
        return nullptr;
    auto control = MakeControl(className);
    if (!control)
        return nullptr;
    MControl* raw = control.get();
    {
        std::lock_guard lock(m_mutex);
        m_controls.push_back(std::move(control));
    }
    raw->Attach(this, parent, id, className, rect, title);
    if (parent)
        parent->m_children.push_back(raw);
    return raw;
}

MControl* MWindow::CreateArea(int id, const MRect& rect, MControl* parent) {
    return CreateControl("CArea", id, rect, "", 1, 1, parent);
}

MControl* MWindow::GetControl(int id) const {
    // With duplicate ids the first control created wins.
    std::lock_guard lock(m_mutex);
    for (const auto& c : m_controls)
        if (c->GetID() == id)
            return c.get();
    return nullptr;
}

MControl* MWindow::GetControl(int id, const std::string& className) const {
    std::lock_guard lock(m_mutex);
    for (const auto& c : m_controls)
        if (c->GetID() == id && c->GetClassName() == className)
            return c.get();
    return nullptr;
}

std::vector<MControl*> MWindow::GetControls() const {
    std::lock_guard lock(m_mutex);
    std::vector<MControl*> list;
    for (const auto& c : m_controls)
        list.push_back(c.get());
    return list;
}

void MWindow::SetFocusControl(MControl* control) {
    {
        // The focus is recorded at once. On the GUI thread it moves only if the control still
        // belongs to this window, and it goes to the widget's focus proxy when there is one.
        std::lock_guard lock(m_mutex);
        m_focus = control;
    }
    Manager::RunOnGui(
        [this, control] {
            bool known = false;
            {
                std::lock_guard lock(m_mutex);
                known = std::any_of(m_controls.begin(), m_controls.end(),
                                    [&](const auto& c) { return c.get() == control; });
            }
            // Focus handlers notify the dialog, which may call back into us.
            if (known && control->GetWidget()) {
                QWidget* w = control->GetWidget();
                QWidget* target = w->focusProxy() ? w->focusProxy() : w;
                target->setFocus(Qt::OtherFocusReason);
            }
        },
        m_alive);
}

MControl* MWindow::GetFocusControl() const {
    return ReadLocked(m_mutex, m_focus);
}

} // namespace DUI
