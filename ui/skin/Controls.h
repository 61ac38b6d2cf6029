// Every control class of the skin library. All operations are safe from any
// thread unless marked "GUI thread"; see Control.h for how.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/skin/Control.h"

class QLineEdit;
class QComboBox;

namespace DUI {

// ---------------------------------------------------------------- pictures

class MPicture : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "MPicture";
    void Paint(QPainter& painter, const QRect& rect) override;
};

class MText : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "MText";
    void Paint(QPainter& painter, const QRect& rect) override;
};

// A short notice on a window's status line: a small pill with a mark and
// its title that shows for a while after each ShowFor and then hides
// itself. Showing it again while it is up restarts its time: there is only
// ever the one notice.
class MNotice : public MControl {
public:
    static constexpr const char* kClassName = "MNotice";
    MNotice();
    bool Passive() const override { return true; }
    // Shows the notice for `ms` from now (any thread).
    void ShowFor(UINT ms);
    void Hide();
    // How often it was shown (tests, and the automation state).
    int GetShowCount() const;
    void OnControlTimer() override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    int m_shows = 0;
};

// A plain area: transparent unless given a colour (0x00BBGGRR); used as
// group background and colour preview.
class CArea : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "CArea";
    void SetColor(COLORREF color);
    void ClearColor();
    std::optional<COLORREF> GetColor() const;
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    std::optional<COLORREF> m_color;
};

// A round state dot; the colour is ARGB.
class CRoundArea : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "CRoundArea";
    void SetColor(ARGB color);
    ARGB GetColor() const;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    ARGB m_dot = 0xFF5A6270u;
};

// Status text on a skin strip (the connection state of the frame).
class CDeviceState : public MText {
public:
    static constexpr const char* kClassName = "CDeviceState";
    CDeviceState() { m_align = DT_CENTER | DT_VCENTER; }
    void Paint(QPainter& painter, const QRect& rect) override;
};

// ----------------------------------------------------------------- buttons

// A push button: four state images, the title centred on it, code 2 when
// released over it.
class MButton : public MControl {
public:
    static constexpr const char* kClassName = "MButton";
    MButton();
    // Entering sends NOTIFY_HOVER; windows act on code 2 only.
    void Enter() override;
    void MousePress(QMouseEvent* event) override;
    void MouseRelease(QMouseEvent* event) override;
    // Space, Enter and Return activate a focused button like a click.
    bool KeyPress(QKeyEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    // What a click does to the button itself, without the notification: for
    // a test driver that sends the notification on its own.
    void ApplyClick() { Clicked(); }

protected:
    bool TakesKeyboardFocus() const override { return true; }
    // What a click does before the notification (toggle, group...).
    virtual void Clicked() {}
    void PaintButton(QPainter& painter, const QRect& rect, bool accent);
};

// A button whose checked look is set by the program.
class MButton2 : public MButton {
public:
    static constexpr const char* kClassName = "MButton2";
};

// A toggle button: each click flips its check mark.
class MButton3 : public MButton {
public:
    static constexpr const char* kClassName = "MButton3";

protected:
    void Clicked() override;
};

// A link: text only, underlined when hovered.
class CTextButton : public MButton {
public:
    static constexpr const char* kClassName = "CTextButton";
    CTextButton();
    void Paint(QPainter& painter, const QRect& rect) override;
};

// A button drawn by its image alone (system buttons, reset, arrows).
class CImageButton : public MButton {
public:
    static constexpr const char* kClassName = "CImageButton";
    void Paint(QPainter& painter, const QRect& rect) override;
};

// A button with an icon of the theme left of its title.
class CIconButton : public MButton {
public:
    static constexpr const char* kClassName = "CIconButton";
    void SetIcon(const std::string& image);
    std::string GetIcon() const;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    std::string m_icon;
};

// A question mark whose title is the help text, shown as its tool tip.
class CHelpButton : public MButton {
public:
    static constexpr const char* kClassName = "CHelpButton";
    void SetTitle(const std::string& title) override;
    void Paint(QPainter& painter, const QRect& rect) override;
};

class CCheckButton : public MButton {
public:
    static constexpr const char* kClassName = "CCheckButton";
    CCheckButton();
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    void Clicked() override;
    void PaintBox(QPainter& painter, const QRect& rect, bool round);
};

// Radio buttons of one window with the same group name exclude each other.
class CRadioButton : public CCheckButton {
public:
    static constexpr const char* kClassName = "CRadioButton";
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    void Clicked() override;
};

// A colour swatch (0x00BBGGRR); swatches of a group behave like radios.
class CColorButton : public MButton {
public:
    static constexpr const char* kClassName = "CColorButton";
    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    void Clicked() override;

private:
    COLORREF m_color = 0;
};

// ------------------------------------------------------------------- edits

// A real text field: selection, clipboard and input methods come from
// QLineEdit. The text is the title. Code 30 when it gets the focus, 29 when
// it loses it (Enter and Escape give the focus up).
class MEdit : public MControl {
public:
    static constexpr const char* kClassName = "MEdit";
    MEdit();
    void SetTitle(const std::string& title) override;
    void SetMaxLength(int length);
    int GetMaxLength() const;
    // Grey text shown while the field is empty.
    void SetHint(const std::string& hint);
    std::string GetHint() const;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    // GUI thread: the field itself (for focus and tests).
    QLineEdit* GetLineEdit() const;
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    QWidget* MakeWidget(QWidget* parent) override;
    void SyncWidget() override;
    virtual bool AcceptsText(const std::string& text) const;

private:
    friend class EditField;
    int m_maxLength = 32767;
    std::string m_hint;
    bool m_readOnly = false;
    QLineEdit* m_line = nullptr;
};

// An edit for whole non-negative numbers.
class NumberEdit : public MEdit {
public:
    static constexpr const char* kClassName = "NumberEdit";
    NumberEdit();
    int GetNumber() const; // 0 when empty or not a number
    void SetNumber(int value);

protected:
    bool AcceptsText(const std::string& text) const override;
};

// ------------------------------------------------------------------- lists

struct MListItem {
    std::string text;
    std::intptr_t data = 0;
    bool visible = true;
    bool operator==(const MListItem&) const = default;
};

// Items with text and data, one selected (-1 = none).
class MListBase : public MControl {
public:
    int AddItem(const std::string& text, std::intptr_t data = 0);
    int InsertItem(int index, const std::string& text, std::intptr_t data = 0);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetCount() const;
    int GetItemCount() const { return GetCount(); }
    std::string GetItemText(int index) const;
    bool SetItemText(int index, const std::string& text);
    std::intptr_t GetItemData(int index) const; // 0 when out of range
    bool SetItemData(int index, std::intptr_t data);
    int FindItemData(std::intptr_t data) const; // -1 when absent
    int GetCurSel() const;
    // Out of range selects nothing (-1).
    void SetCurSel(int index);
    // Selects the item carrying `data`; without one the selection is kept
    // and false returned.
    bool SelectItemData(std::intptr_t data);
    std::vector<MListItem> GetItems() const;

protected:
    // Hook for subclasses that keep a parallel item array.
    virtual void ItemsChanged() {}
    std::vector<MListItem> m_items;
    int m_cursel = -1;
    int m_itemsRevision = 0;
};

// A combo box: the closed box is drawn by us, the pop-up list is the real
// one of QComboBox. Code 2 when the user picks an item.
class MComboBox : public MListBase {
public:
    static constexpr const char* kClassName = "MComboBox";
    MComboBox();
    // GUI thread: the underlying box (for tests).
    QComboBox* GetComboBox() const;
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    QWidget* MakeWidget(QWidget* parent) override;
    void SyncWidget() override;

private:
    friend class ComboField;
    QComboBox* m_combo = nullptr;
    int m_shownRevision = -1;
};

// A combo box that carries a "checked" mark (the category holding the
// current function is marked).
class MComboBox2 : public MComboBox {
public:
    static constexpr const char* kClassName = "MComboBox2";
};

// A scrolling list of rows; rows can be edited in place when enabled
// (double click): code 29 with the row index when the edit ends, 2 on a
// click, 5 on a right click.
class DListBox : public MListBase {
public:
    static constexpr const char* kClassName = "DListBox";
    DListBox();
    void SetEditable(bool editable);
    void SetItemHeight(int height);
    int GetItemHeight() const;
    int GetTopIndex() const;
    void SetTopIndex(int index);
    // Starts the in-place edit of a row (GUI thread).
    void EditItem(int index);
    void MousePress(QMouseEvent* event) override;
    void MouseDoubleClick(QMouseEvent* event) override;
    void Wheel(QWheelEvent* event) override;
    void ContextMenu(QContextMenuEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    int ItemAt(int y) const; // client y of the control -> row, -1 outside

protected:
    void FinishEdit(bool commit);
    bool m_editable = false;
    int m_itemHeight = 36;
    int m_top = 0;
    QLineEdit* m_editor = nullptr; // GUI thread
    int m_editIndex = -1;
};

// The macro list: a DListBox with an edit image on the selected row.
class MacroList : public DListBox {
public:
    static constexpr const char* kClassName = "MacroList";
    MacroList();
    void SetEditImage(const std::string& image);
    // A click on the selected row's mark asks for the row's menu (code 9
    // with the row and the screen position).
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    std::string m_editImage;
};

// The report-rate selector: a row of choices (two rows for more than four),
// each with a key value (the item data) and a colour.
class ReporteCtrl : public MListBase {
public:
    static constexpr const char* kClassName = "ReporteCtrl";
    int AddItem(const std::string& text, int key, COLORREF color);
    int GetSelectKey() const; // -1 without a selection
    bool SelectKey(int key);
    COLORREF GetItemColor(int index) const;
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    void ItemsChanged() override;

private:
    std::vector<COLORREF> m_colors;
};

class MTabLayout;

// The vertical tab strip. Each item may own a page container that is shown
// while the item is selected. Code 2 with the item index when clicked.
class MTabCtrl : public MListBase {
public:
    static constexpr const char* kClassName = "MTabCtrl";
    int AddItem(const std::string& text, const std::string& icon, MControl* page = nullptr, int tabId = 0);
    void SetItemVisible(int index, bool visible);
    bool IsItemVisible(int index) const;
    void SetItemSize(int width, int height);
    void SetItemBkImage(const std::string& image);
    std::string GetItemIcon(int index) const;
    int GetItemTabId(int index) const;
    MControl* GetItemPage(int index) const;
    // Selects an item and shows only its page.
    void SelectItem(int index);
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    int ItemAt(MPoint p) const;

protected:
    void ItemsChanged() override;

private:
    struct Extra {
        std::string icon;
        MControl* page = nullptr;
        int tabId = 0;
    };
    std::vector<Extra> m_extra;
    int m_itemWidth = 190;
    int m_itemHeight = 60;
    std::string m_itemBk;
};

// A page container: controls created in it show and hide with it.
class MTabLayout : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "MTabLayout";
    MControl* CreateControl(const std::string& className, int id, const MRect& rect, const std::string& title,
                            int flag1 = 1, int flag2 = 1);
    template <class T>
    T* Create(int id, const MRect& rect, const std::string& title = "") {
        return dynamic_cast<T*>(CreateControl(T::kClassName, id, rect, title));
    }
    void Paint(QPainter& painter, const QRect& rect) override;
};

// ------------------------------------------------------------ progress bars

class MProgress : public MControl {
public:
    bool Passive() const override { return true; }
    static constexpr const char* kClassName = "MProgress";
    void SetRange(int minimum, int maximum);
    void SetMax(int maximum);
    int GetMax() const;
    int GetMin() const;
    void SetPos(int pos); // clamped to the range
    int GetPos() const;
    void SetBarColor(ARGB color);
    void Paint(QPainter& painter, const QRect& rect) override;

protected:
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    ARGB m_bar = 0; // 0 = the selection colour
};

// A running bar: while running, a block sweeps across the track, one step
// per animation tick of the window (SetMTimer).
class MProgress2 : public MProgress {
public:
    static constexpr const char* kClassName = "MProgress2";
    // `direction` 1 sweeps left to right, -1 bounces back and forth.
    void SetRun(bool run, int direction);
    bool IsRunning() const;
    int GetRunOffset() const;
    void OnMTimer() override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    bool m_run = false;
    int m_direction = 1;
    int m_offset = 0; // per mille of the track
    int m_step = 1;
};

// The battery indicator: level 0-100 drawn into the value image over the
// background; a charging battery shows the bolt and animates its level.
class BatteryCtrl : public MControl {
public:
    static constexpr const char* kClassName = "BatteryCtrl";
    void SetBatteryInfo(int level, bool charging);
    int GetBatteryLevel() const;
    bool IsCharging() const;
    void SetImages(const std::string& background, const std::string& value, const std::string& charge);
    void SetColor(ARGB color);
    ARGB GetColor() const;
    void OnMTimer() override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    int m_level = 0;
    bool m_charging = false;
    std::string m_bkImage, m_valueImage, m_chargeImage;
    ARGB m_color = 0xFF3E556Du;
    int m_phase = 0;
};

// ----------------------------------------------------------------- sliders

// A horizontal slider with positions 0..step count. Dragging sends code 1
// (NOTIFY_CHANGING) for every new position and code 2 on release.
class MSliderBase : public MControl {
public:
    void SetStepCount(int steps);
    int GetStepCount() const;
    void SetProgress(int position); // clamped to 0..step count
    int GetProgress() const;
    void SetThumbImage(const std::string& image);
    void MousePress(QMouseEvent* event) override;
    void MouseMove(QMouseEvent* event) override;
    void MouseRelease(QMouseEvent* event) override;
    void Wheel(QWheelEvent* event) override;

protected:
    int PositionAt(int x) const;
    virtual QRect Track(const QRect& rect) const;
    void PaintSlider(QPainter& painter, const QRect& rect, const QRect& track);
    int m_steps = 100;
    int m_progress = 0;
    std::string m_thumb;
    bool m_dragging = false; // GUI thread
};

class DPISlider : public MSliderBase {
public:
    static constexpr const char* kClassName = "DPISlider";
    // A number the page adds to the position before converting it.
    void SetMode(int mode);
    int GetMode() const;
    // Texts at the two ends of the track.
    void SetDPIDesc(const std::string& minText, const std::string& maxText);
    std::pair<std::string, std::string> GetDPIDesc() const;
    void Paint(QPainter& painter, const QRect& rect) override;
    // Between the range texts: where the thumb moves and the ticks stand.
    QRect Track(const QRect& rect) const override;

private:
    int m_mode = 0;
    std::string m_minText, m_maxText;
};

class LightSlider : public MSliderBase {
public:
    static constexpr const char* kClassName = "LightSlider";
    void Paint(QPainter& painter, const QRect& rect) override;
};

// A colour field: hue across, saturation down. Dragging sends code 1,
// releasing code 2. Colours are 0x00BBGGRR.
class MPalette : public MControl {
public:
    static constexpr const char* kClassName = "MPalette";
    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    void MousePress(QMouseEvent* event) override;
    void MouseMove(QMouseEvent* event) override;
    void MouseRelease(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    void PickAt(QPoint p, int code);
    COLORREF m_color = RGB(255, 0, 0);
    bool m_dragging = false;
};

// ----------------------------------------------------- data-carrying lists

// Controls that hold a list of items of their own kind with at most one
// selected (-1 = none).
template <class ItemT>
class MItemControl : public MControl {
public:
    using Item = ItemT;
    void DeleteAllItems() {
        {
            std::lock_guard lock(m_mutex);
            m_items.clear();
            m_select = -1;
            ItemsCleared();
        }
        Changed();
    }
    int GetItemCount() const {
        std::lock_guard lock(m_mutex);
        return int(m_items.size());
    }
    std::optional<Item> GetItem(int index) const {
        std::lock_guard lock(m_mutex);
        return InRange(index) ? std::optional<Item>(m_items[index]) : std::nullopt;
    }
    std::vector<Item> GetItems() const { return Read(m_items); }
    // Out of range selects nothing.
    void SetSelectItem(int index) {
        {
            std::lock_guard lock(m_mutex);
            m_select = InRange(index) ? index : -1;
            Selected();
        }
        Changed();
    }
    int GetSelectItem() const { return Read(m_select); }

protected:
    int Append(Item item) {
        int index;
        {
            std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
            index = int(m_items.size()) - 1;
        }
        Changed();
        return index;
    }
    bool InRange(int index) const { return index >= 0 && index < int(m_items.size()); }
    // Hooks run under the lock.
    virtual void ItemsCleared() {}
    virtual void Selected() {}

    std::vector<Item> m_items;
    int m_select = -1;
};

struct DPIStage {
    int value = 0;
    COLORREF color = 0;
    bool operator==(const DPIStage&) const = default;
};

// The DPI stages: one box per stage with its value and colour. A click
// selects a stage (code 2, param = index), a click on its colour bar asks
// for a colour (code 9); the selected stage's value is a real edit (code 30
// when it gets the focus, 29 when it loses it; GetEditText gives the typed
// text).
class DPIControl : public MItemControl<DPIStage> {
public:
    static constexpr const char* kClassName = "DPIControl";
    int AddItem(int value, COLORREF color);
    // The value of stage `index`; the selected stage when index < 0; 0 out
    // of range.
    int GetDPIValue(int index = -1) const;
    bool SetDPIValue(int index, int value);
    COLORREF GetItemColor(int index) const;
    bool SetItemColor(int index, COLORREF color);
    std::string GetEditText() const;
    void SetEditText(const std::string& text);
    // GUI thread: the edit of the selected stage.
    QLineEdit* GetLineEdit() const;
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    QRect ItemRect(int index, const QRect& client) const;

protected:
    QWidget* MakeWidget(QWidget* parent) override;
    void SyncWidget() override;
    void Selected() override;

private:
    std::string m_editText;
    bool m_editTextDirty = false;
    QLineEdit* m_line = nullptr;
};

struct MouseKey {
    std::string name;
    std::string desc;
    int key = 0;
    bool operator==(const MouseKey&) const = default;
};

// The list of a mouse's buttons: name, function description, key code.
class MouseKeyCtrl : public MItemControl<MouseKey> {
public:
    static constexpr const char* kClassName = "MouseKeyCtrl";
    int AddItem(const std::string& name, const std::string& desc, int key);
    bool SetItemDesc(int index, const std::string& desc);
    int FindKey(int key) const;
    void SetItemHeight(int height);
    int GetItemHeight() const;
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;

private:
    int m_itemHeight = 44;
};

struct MouseMarker {
    std::string name;
    int key = 0;
    int direction = 0;
    MPoint first;
    MPoint second;
    bool dashed = false;
    bool operator==(const MouseMarker&) const = default;
};

// The mouse picture with a marker per button: a leader line from the
// button (first point) to its label (second point), labels left or right
// (direction 0 = label left of the line end, 1 = right). Points are design
// units of the picture, multiplied by the scale factor.
class MouseCtrl : public MItemControl<MouseMarker> {
public:
    static constexpr const char* kClassName = "MouseCtrl";
    int AddItem(const std::string& name, int key, int direction, MPoint first, MPoint second, bool dashed);
    void SetScale(float scale);
    float GetScale() const;
    void MousePress(QMouseEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    // Label rectangle of an item in control coordinates.
    QRect LabelRect(int index) const;

private:
    float m_scale = 1.0f;
};

struct RecordRow {
    std::string text;
    int type = 0;
    int value = 0;
    std::uint32_t time = 0;
    bool operator==(const RecordRow&) const = default;
};

// The rows of a macro: text, type, value, timestamp.
class CRecordList : public MItemControl<RecordRow> {
public:
    static constexpr const char* kClassName = "CRecordList";
    using Row = RecordRow;
    // The row type that is a delay and not an event.
    static constexpr int kDelayType = 1;
    // Where the columns begin, in units of a list kColumnsWidth wide: the
    // page's column captions stand at the same places.
    static constexpr int kColumnsWidth = 440;
    static constexpr int kNumberColumn = 35;
    static constexpr int kEventColumn = 185;
    static constexpr int kTimeColumn = 315;

    int AddItem(const std::string& text, int type, int value, std::uint32_t time);
    int InsertItem(int index, const Row& row);
    bool SetItem(int index, const Row& row);
    bool DeleteItem(int index);
    int GetEventCount() const; // rows that are not delays
    int FindItem(std::uint32_t time, int type) const;
    bool SwapItems(int a, int b);
    bool MoveItem(int from, int to);
    void SetImages(const std::string& icon, const std::string& rowImage, const std::string& moreImage);
    void SetItemHeight(int height);
    int GetTopIndex() const;
    void MousePress(QMouseEvent* event) override;
    void Wheel(QWheelEvent* event) override;
    void ContextMenu(QContextMenuEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    int ItemAt(int y) const;

private:
    void EnsureVisible(int index);
    void ItemsCleared() override;
    void Selected() override;
    int m_top = 0;
    int m_itemHeight = 30;
    std::string m_icon, m_rowImage, m_moreImage;
};

// The list of supported mice: a card per model with picture, name,
// connection mode, battery and firmware version. A click on a card selects
// it and sends code 2 with its index.
class CDeviceList : public MControl {
public:
    static constexpr const char* kClassName = "CDeviceList";
    struct Entry {
        std::string name;
        int type = 0;
        std::string picture; // full path of the model picture
        int kind = 0;        // 0 wired, 1 wireless
        int state = 0;       // 1 connected
        int battery = -1;    // -1 not read: not drawn
        bool charging = false;
        int version = 0; // release number, shown as v%x with a dot before the last two digits
        bool operator==(const Entry&) const = default;
    };
    void ClearList();
    int AddDevice(const std::string& name, int type, const std::string& picture);
    int GetDeviceCount() const;
    std::optional<Entry> GetDevice(int index) const;
    int FindDevice(int type) const;
    // Every entry of that type; false when none.
    bool SetDeviceState(int type, int kind, int state);
    void SetAllDisconnected();
    bool SetDeviceBattery(int type, bool charging, int level);
    bool SetDeviceVersion(int type, int version);
    // The selected entry's device type, 0 without a selection.
    int GetSelectDevice() const;
    int GetSelectIndex() const;
    void SetSelectIndex(int index);
    void SetImages(const std::string& card, const std::string& modeImage, const std::string& batteryBk,
                   const std::string& batteryValue, const std::string& charge);
    void SetVersionLabel(const std::string& label);
    // Written on the cards of models that are not connected (empty: none).
    void SetOfflineLabel(const std::string& label);
    std::string GetOfflineLabel() const;
    void SetFirstVisible(int index);
    int GetFirstVisible() const;
    void MousePress(QMouseEvent* event) override;
    void Wheel(QWheelEvent* event) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    QRect CardRect(int index, const QRect& client) const;

private:
    std::vector<Entry> m_entries;
    int m_select = -1;
    int m_first = 0;
    std::string m_card, m_mode, m_batBk, m_batValue, m_charge, m_versionLabel, m_offlineLabel;
};

// A release number as shown to the user: the hexadecimal digits with a dot
// before the last two (0x105 gives "1.05", 0x5 gives "0.05").
std::string ReleaseText(int release);

// The battery picture (outline, level, bolt while charging) at the left of
// `area`, vertically centred; `shown` is the level drawn, `level` the real
// one (a low level of a battery that is not charging is drawn in the
// warning colour, over the theme's level image too). Returns the x where a
// text beside it may start. GUI thread.
struct BatteryImages {
    std::string background, value, charge;
};
// At or below this level a battery that is not charging counts as low.
inline constexpr int kBatteryLowMark = 20;
bool BatteryDrawnLow(int level, bool charging);
QColor BatteryWarningColor();
int DrawBattery(QPainter& painter, const QRect& area, int shown, int level, bool charging,
                const BatteryImages& images, QColor fill);

// ------------------------------------------------------------------ menus

// A pop-up menu. The chosen command id is posted to the owner window as
// (message, command id, 0). Shown through Popup, it lives until it closes;
// while open it is a top-level window titled "Menu Window" that
// FindWindow finds and WM_CLOSE closes.
class MenuWnd : public MWindow {
public:
    struct Item {
        UINT command = 0; // 0 = separator
        std::string text;
    };
    // Opens the menu with its top-left corner at a screen point (its
    // bottom-left corner with `above`), not blocking. GUI thread.
    static MenuWnd* Popup(HWND owner, UINT message, const std::vector<Item>& items, MPoint screenPos,
                          int width = 150, bool above = false);
    // GUI thread: trigger an entry as if clicked (tests, keyboard).
    void Choose(UINT command);
    std::vector<Item> GetItems() const { return m_items; }
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    MenuWnd() = default;
    QWidget* MakeWidget(QWidget* owner, std::uint32_t exStyle) override;
    HWND m_owner = nullptr;
    UINT m_message = 0;
    std::vector<Item> m_items;
    int m_width = 150;
};

} // namespace DUI
