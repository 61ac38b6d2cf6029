// The base of every control. A control keeps its whole state (rectangle,
// visibility, title, font, colours, skin, check mark, items...) under its own
// lock, so both the GUI thread and the device worker may call its setters and
// getters. A setter changes the state and asks the GUI thread to bring the
// widget up to date; only the GUI thread touches the widget.
#pragma once

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/skin/Defs.h"
#include "ui/skin/Window.h"

class QPainter;
class QMouseEvent;
class QKeyEvent;
class QWheelEvent;
class QContextMenuEvent;

namespace DUI {

struct MFont {
    std::string name; // empty = the working font
    int size = 12;    // pixels
    bool bold = false;
    bool underline = false;
    bool operator==(const MFont&) const = default;
};

class ControlAccessible;

class MControl : public MObject {
    // Assistive technology acts on a control as the user's click does.
    friend class ControlAccessible;

public:
    static constexpr const char* kClassName = "MControl";

    MControl() = default;
    ~MControl() override;
    MControl(const MControl&) = delete;
    MControl& operator=(const MControl&) = delete;

    int GetID() const { return m_id; }
    const std::string& GetClassName() const { return m_className; }
    // The window, or nullptr once the window is destroyed.
    MWindow* GetWindow() const { return m_window.load(); }
    MControl* GetParent() const { return m_parent; }

    void SetRect(const MRect& rect);
    void SetRect(int left, int top, int right, int bottom) { SetRect(MRect{left, top, right, bottom}); }
    MRect GetRect() const;
    void SetVisible(bool visible);
    bool IsVisible() const;
    // Visible and every container above it visible.
    bool IsShown() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void SetToolTip(const std::string& tip);
    std::string GetToolTip() const;
    virtual void SetTitle(const std::string& title);
    virtual std::string GetTitle() const;

    void SetFont(const std::string& name, int size, bool bold = false, bool underline = false);
    void SetFontSize(int size);
    void SetFontBold(bool bold);
    void SetUnderline(bool underline);
    MFont GetFont() const;
    void SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    void SetTextColor(ARGB color);
    ARGB GetTextColor() const;
    // Fill behind the control (ARGB); alpha 0 = none.
    void SetBkColor(ARGB color);
    ARGB GetBkColor() const;

    // Skin image of the theme and the number of state images it holds
    // (1 pictures, 4 buttons: normal hover pressed disabled, 8 check and
    // radio boxes: the four states unchecked then checked).
    void SetSkin(const std::string& image, int states = 1);
    std::string GetSkin() const;
    int GetSkinStates() const;
    // Size of one state image; {0, 0} when the image is missing.
    MSize GetImageSize() const;

    // How the title fitted its place when last drawn: whole on one line,
    // in a smaller size, wrapped onto more lines, or cut with an ellipsis
    // (the whole text then shows as the tool tip). GUI thread.
    enum class TextFit { None, Whole, Smaller, Wrapped, Elided };
    TextFit GetTextFit() const { return m_textFit; }
    // Texts that may be cut (names the user chose, versions) say so; for
    // the others a cut is a fault of the layout.
    void SetElideAllowed(bool allowed) { m_elideAllowed = allowed; }
    bool IsElideAllowed() const { return m_elideAllowed; }

    virtual void SetCheck(bool checked);
    bool GetCheck() const;
    void SetGroup(const std::string& group);
    std::string GetGroup() const;
    void SetData(std::intptr_t data);
    std::intptr_t GetData() const;

    // Redraw soon (any thread).
    void Invalidate();

    // ---- GUI thread
    QWidget* GetWidget() const { return m_widget; }
    virtual void OnMTimer() {}
    // A timer of the control's own, started with MWindow::SetControlTimer.
    virtual void OnControlTimer() {}
    // Where a mouse event is sent by the widget; public so tests and the
    // window can drive a control without synthesising Qt events.
    virtual void MousePress(QMouseEvent* event);
    virtual void MouseRelease(QMouseEvent* event);
    virtual void MouseMove(QMouseEvent* event);
    virtual void MouseDoubleClick(QMouseEvent* event);
    virtual void Wheel(QWheelEvent* event);
    virtual void ContextMenu(QContextMenuEvent* event);
    virtual void Enter();
    virtual void Leave();
    virtual void FocusIn() {}
    virtual void FocusOut() {}
    // A key pressed while the control has the keyboard focus; true when the
    // control used it.
    virtual bool KeyPress(QKeyEvent* /*event*/) { return false; }
    virtual void Paint(QPainter& painter, const QRect& rect);

    // Called by the window when it is destroyed: the control stays until
    // the event loop gets back, hidden and cut off from the window.
    void DetachFromWindow();
    // Called once by the window after construction (GUI thread).
    void Attach(MWindow* window, MControl* parent, int id, const std::string& className, const MRect& rect,
                const std::string& title);

protected:
    // Passive controls (pictures, texts, containers) let the mouse through
    // to what lies below, so a window can be dragged by its background.
    virtual bool Passive() const { return false; }
    // Controls the keyboard can reach with Tab (and activate with Space or
    // Enter); they show a focus mark while they have the focus.
    virtual bool TakesKeyboardFocus() const { return false; }
    // The widget standing for the control; the default paints through Paint.
    virtual QWidget* MakeWidget(QWidget* parent);
    // Brings the widget up to date with the state (GUI thread); classes
    // with real child widgets extend it.
    virtual void SyncWidget();
    // Asks the GUI thread to call SyncWidget; calls from the GUI thread run
    // at once, others are merged into one queued call.
    void Changed();
    // Sends a notification to the window's OnMessage (GUI thread).
    LRESULT Notify(int code, WPARAM param = 0, LPARAM extra = 0);

    // The body of most setters: the new value under the lock, then a repaint
    // when it differs.
    template <class T, class V>
    void Assign(T& field, V&& value) {
        {
            std::lock_guard lock(m_mutex);
            if (field == value)
                return;
            field = std::forward<V>(value);
        }
        Changed();
    }
    // The body of most getters.
    template <class T>
    T Read(const T& field) const {
        return ReadLocked(m_mutex, field);
    }

    PaintState CurrentState() const;
    // Draws state `index` of a skin with `states` slices into `dest`;
    // false (and nothing drawn) when the image is missing.
    static bool DrawSkin(QPainter& painter, const QRect& dest, const std::string& image, int states,
                         int index);
    // Flat drawing used when a skin image is missing: a rounded panel in the
    // dark style, tinted by state.
    static void DrawFlat(QPainter& painter, const QRect& rect, PaintState state, bool accent = false,
                         bool checked = false);
    void DrawTitle(QPainter& painter, const QRect& rect, const std::string& text) const;
    // GUI thread: whether the control is laid out mirrored (a right-to-left
    // language); composite controls put their marks on the other side.
    bool RightToLeft() const { return m_widget && m_widget->isRightToLeft(); }
    // GUI thread: the tool tip of a title shown cut.
    void SetAutoTip(const std::string& tip);
    QFont MakeQFont() const;

    mutable std::recursive_mutex m_mutex;
    // ---- state, guarded by m_mutex
    MRect m_rect;
    bool m_visible = true;
    bool m_enabled = true;
    std::string m_title;
    std::string m_tooltip;
    MFont m_font;
    UINT m_align = DT_LEFT | DT_VCENTER;
    ARGB m_textColor = 0xFFDCDFE4u;
    ARGB m_bkColor = 0;
    std::string m_skin;
    int m_skinStates = 1;
    bool m_checked = false;
    std::string m_group;
    std::intptr_t m_data = 0;

    // ---- GUI thread only
    TextFit m_textFit = TextFit::None;
    bool m_elideAllowed = false;
    std::string m_autoTip; // the whole title while it is shown cut
    bool m_hover = false;
    bool m_pressed = false;
    std::vector<MControl*> m_children;

private:
    friend class MWindow;
    void SyncNow();
    void UncheckGroupSiblings();

    std::atomic<MWindow*> m_window{nullptr};
    MControl* m_parent = nullptr;
    int m_id = 0;
    std::string m_className = kClassName;
    QWidget* m_widget = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::atomic<bool> m_syncPending{false};
};

// Factories by class name for CreateControl.
using ControlFactory = std::function<std::unique_ptr<MControl>()>;
void RegisterControlClass(const std::string& className, ControlFactory factory);
std::unique_ptr<MControl> MakeControl(const std::string& className);
std::vector<std::string> ControlClassNames();

// Draws `src` of `img` into `dest` keeping the given margins unscaled;
// plain scaling when the margins do not fit.
void DrawNineSlice(QPainter& painter, const QRect& dest, const QImage& img, const QRect& src, int left,
                   int top, int right, int bottom);

// Converts the colour types of the interface to Qt.
QColor FromArgb(ARGB argb);
QColor FromColorRef(COLORREF color);
// The skin's selection colour (Manager::m_select_color), read at paint time
// because a skin or the settings may change it while the window is open.
QColor SelectColor();

} // namespace DUI
