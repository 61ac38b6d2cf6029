// Windows of the skin library. A window is a frameless top-level Qt widget
// driven through the operations and virtual handlers the program's dialogs
// are written against. Everything that touches the widget runs on the GUI
// thread; the operations other threads may call (ShowWindow, MoveWindow,
// SetWindowPos, timers, DoOK/DoCancel, InvalidateRect, messages) queue
// themselves there.
#pragma once

#include <QSize>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/skin/Defs.h"
#include "ui/skin/Manager.h"

class QEventLoop;

namespace DUI {

class MControl;
class MWindow;

// A copy of `field` taken under `mutex`: the body of most getters.
template <class T, class Mutex>
T ReadLocked(Mutex& mutex, const T& field) {
    std::lock_guard lock(mutex);
    return field;
}

// The second base of a dialog: the receiver of control notifications.
class MObject {
public:
    virtual ~MObject() = default;
};

// Background of a window: two colours (fill and frame line, 0x00BBGGRR) or
// an image drawn in one of the background modes.
class PaintManager {
public:
    void SetBackColor(COLORREF fill, COLORREF frame);
    bool HasBackColor() const;
    COLORREF GetBackColor(int index) const;

private:
    friend class MWindow;
    mutable std::mutex m_mutex;
    bool m_hasColor = false;
    COLORREF m_colors[2] = {0, 0};
};

// Delivers a message to OnWindowMessage on the GUI thread. PostMessage never
// blocks and keeps the order of the posts made by one thread; SendMessage
// waits for the result (from another thread it blocks until the GUI thread
// has handled it). Unknown or destroyed windows give false / 0.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// First live top-level window whose class name and title match; an empty
// argument matches any.
HWND FindWindow(const std::string& className, const std::string& title);
MWindow* FromHandle(HWND hwnd);
bool IsWindow(HWND hwnd);
// Every live top-level window, oldest first.
std::vector<HWND> TopLevelWindows();
// The work area of the primary screen, in screen coordinates.
MRect GetWorkArea();

class MWindow {
public:
    MWindow();
    virtual ~MWindow();
    MWindow(const MWindow&) = delete;
    MWindow& operator=(const MWindow&) = delete;

    // ---- virtual operations, in the order the program's dialogs know them
    virtual std::string GetWindowClassName() const { return "MWindow"; }
    virtual std::string GetSuperClassName() const { return ""; }
    virtual void ShowWindow(int cmd);
    virtual LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual bool PreTranslateMessage(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return false; }
    virtual int OnInitDialog() { return 1; }
    virtual void OnDestroyMessage() {}
    virtual MPoint GetAirBladderPoint() const { return {}; }
    virtual void OnMinimize();
    virtual void OnMaximize();
    virtual void InitUI(const MRect& /*client*/) {}
    virtual void UISize(const MRect& /*client*/) {}
    virtual LRESULT OnMessage(int /*id*/, int /*code*/, WPARAM /*param*/, LPARAM /*extra*/) { return 0; }
    virtual void OnUserCloseWindow() {}
    virtual int OnCreate() { return 0; }
    virtual void OnSize(int /*type*/, int /*cx*/, int /*cy*/) {}
    virtual void OnMouseMove(MPoint) {}
    virtual void OnLButtonDown(MPoint) {}
    virtual void OnLButtonUp(MPoint) {}
    virtual void OnLButtonDblClk(MPoint) {}
    virtual void OnRButtonDown(MPoint) {}
    virtual void OnRButtonUp(MPoint) {}
    virtual void OnMouseWheel(int /*delta*/, MPoint) {}
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(int /*key*/) {}
    virtual void OnKeyUp(int /*key*/) {}
    virtual void OnChar(int /*ch*/) {}
    virtual void OnNcHitTest(MPoint) {}
    virtual void OnNcLButtonDown(MPoint) {}
    virtual void OnGetMinMaxInfo(MSize& /*minSize*/, MSize& /*maxSize*/) {}
    virtual bool OnNcActivate(bool /*active*/) { return true; }
    virtual void OnWindowPosChanging(MRect& /*rect*/) {}
    virtual void OnWindowPosChanged(const MRect& /*rect*/) {}
    virtual void OnPaint() {}
    virtual void OnTimer(UINT /*id*/) {}
    virtual void OnNcPaint() {}
    // The close operation: by default ends a modal run with 2 or destroys
    // the window.
    virtual void OnClose();
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}

    // ---- creation and life
    // A frameless top-level window; `rect` in screen coordinates (0,0,w,h
    // gives a window of that size). Calls OnCreate, InitUI(client rect),
    // OnInitDialog. GUI thread only.
    bool Create(HWND parent, const std::string& title, std::uint32_t style, std::uint32_t exStyle,
                const MRect& rect);
    void DestroyWindow();
    HWND GetSafeHwnd() const { return m_hwnd; }
    // Reads false once the object is destroyed (GUI thread): hand it to
    // Manager::RunOnGui so calls queued for a dead window are dropped.
    std::shared_ptr<const bool> Lifeline() const { return m_alive; }
    QWidget* GetWidget() const;
    bool IsCreated() const;

    // Shows the window (unless `show` is false) and runs a nested event loop
    // until DoOK (1), DoCancel (2) or EndModal. GUI thread only.
    int ShowModal(bool show = true);
    void DoOK() { EndModal(1); }
    void DoCancel() { EndModal(2); }
    void EndModal(int result);
    bool IsModalRunning() const;

    // ---- geometry (screen coordinates unless named client)
    MRect GetClientRect() const;
    MRect GetWindowRect() const;
    MPoint ClientToScreen(MPoint p) const;
    void CenterWindow(HWND relativeTo = nullptr);
    void MoveWindow(const MRect& rect, bool repaint = true);
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
    bool SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags);
    bool IsWindowVisible() const;
    bool IsTopmost() const;
    bool IsMaximized() const;
    bool IsMinimized() const;
    std::string GetTitle() const;
    void SetTitle(const std::string& title);

    // ---- appearance
    void InvalidateRect(const MRect* rect = nullptr);
    void SetIcon(HICON icon, bool big = true);
    HICON GetIcon() const;
    PaintManager& GetPaintManager() { return m_PaintManager; }
    // Background image of the theme and how it stretches: mode 0 stretches
    // the whole image, mode 1 keeps `value` pixels of every corner.
    bool LoadBKImage(const std::string& image);
    void SetBackMode(int mode, int value);
    void SetLayeredWindow(bool layered);

    // ---- the frameless window's frame (GUI thread)
    // A left press in the top `height` pixels moves the window once the
    // pointer is dragged past the desktop's drag distance, so a click or a
    // tap never starts a move. 0, the default: anywhere on the background.
    void SetCaptionHeight(int height);
    // With `resizable`, a press within `border` pixels of an edge or corner
    // resizes the window, down to `minimum`.
    void SetResizable(bool resizable, MSize minimum = {}, int border = 6);
    // Moves and resizes handed to the desktop so far (diagnostics, tests).
    int SystemMoveCount() const;
    int SystemResizeCount() const;
    // Enter activates the control `okId`, Escape the control `cancelId`, as
    // a click would (0: the key does nothing).
    void SetDialogKeys(int okId, int cancelId);
    // A modal dialog without a cancel control closes on Escape through its
    // close operation; a dialog the user must not leave (a running flash)
    // turns that off.
    void SetEscapeCloses(bool closes) { m_escapeCloses = closes; }
    // Orders the keyboard's Tab walk by where the controls lie (row by row,
    // left to right); done after every layout. GUI thread.
    void OrderTabsByPosition();
    // The factor the window's layout scales its design by (1 by default).
    // Controls draw their fixed-size images (check marks, tab icons) at this
    // factor so they grow and shrink with the text beside them. Any thread.
    void SetContentScale(double scale);
    double ContentScale() const { return m_contentScale.load(); }

    // ---- timers: OnTimer(id) every `ms` milliseconds, on the GUI thread
    bool SetTimer(UINT id, UINT ms);
    void KillTimer(UINT id);
    // The animation timer: every `period` ms each control registered with
    // AddMTimer gets OnMTimer; 0 stops it.
    void SetMTimer(UINT period);
    void AddMTimer(MControl* control);
    void RemoveMTimer(MControl* control);
    // A one-control timer: `control`'s OnControlTimer runs every `ms` until
    // killed (one per control; setting it again restarts it). Any thread.
    void SetControlTimer(const MControl& control, UINT ms);
    void KillControlTimer(const MControl& control);

    // ---- controls
    // Creates a control of a registered class; `parent` (a container such
    // as MTabLayout) shows and hides its children with itself. Rectangles
    // are always client coordinates of the window. GUI thread only.
    MControl* CreateControl(const std::string& className, int id, const MRect& rect, const std::string& title,
                            int flag1 = 1, int flag2 = 1, MControl* parent = nullptr);
    MControl* CreateArea(int id, const MRect& rect, MControl* parent = nullptr);
    template <class T>
    T* Create(int id, const MRect& rect, const std::string& title = "", MControl* parent = nullptr) {
        return dynamic_cast<T*>(CreateControl(T::kClassName, id, rect, title, 1, 1, parent));
    }
    // The first control with this id (a passive control may share an id
    // with another; ask by class then).
    MControl* GetControl(int id) const;
    MControl* GetControl(int id, const std::string& className) const;
    std::vector<MControl*> GetControls() const;
    void SetFocusControl(MControl* control);
    MControl* GetFocusControl() const;

    // Used by controls: a notification to OnMessage (GUI thread).
    LRESULT NotifyControl(int id, int code, WPARAM param, LPARAM extra);
    // Used by the message facility and the timer engine.
    LRESULT DispatchWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void DispatchTimer(UINT id);

protected:
    PaintManager m_PaintManager;

private:
    friend class WindowWidget;
    void ApplyShow(int cmd);
    void HandleResize();
    void SyncAllControls();
    void PaintBackground(class QPainter& painter, const QRect& rect);
    // Cuts the window to the opaque part of its background image, so the
    // transparent corners of a rounded image show the desktop behind even
    // where no compositor blends translucent windows (GUI thread).
    void UpdateShape();
    virtual QWidget* MakeWidget(QWidget* owner, std::uint32_t exStyle);

    HWND m_hwnd = nullptr;
    std::shared_ptr<bool> m_alive;
    QWidget* m_widget = nullptr; // GUI thread only; cleared when Qt destroys it

    mutable std::mutex m_mutex; // guards the state below
    std::string m_title;
    MRect m_rect;    // window rectangle, screen coordinates
    MSize m_laidOut; // client size UISize last saw (GUI thread)
    bool m_visible = false;
    bool m_topmost = false;
    bool m_maximized = false;
    bool m_minimized = false;
    HICON m_icon;
    std::string m_bkImage;
    int m_bkMode = 0;
    int m_bkValue = 0;
    bool m_layered = false;
    std::vector<std::unique_ptr<MControl>> m_controls;
    std::vector<MControl*> m_mtimerControls;
    MControl* m_focus = nullptr;

    QEventLoop* m_loop = nullptr; // GUI thread only
    int m_modalResult = 0;
    bool m_inInit = false;
    QSize m_shapeSize; // size and image the shape was cut for (GUI thread)
    std::string m_shapeImage;

    // Frame handling (GUI thread only).
    int m_captionHeight = 0;
    bool m_resizable = false;
    int m_resizeBorder = 6;
    int m_moveCount = 0;
    int m_resizeCount = 0;
    int m_okKey = 0;
    int m_cancelKey = 0;
    std::atomic<double> m_contentScale{1.0};
    bool m_escapeCloses = true;
};

// The base of the program's dialogs.
class MDialog : public MWindow, public MObject {
public:
    MDialog() = default;
    ~MDialog() override = default;
};

} // namespace DUI
