// The base of the main window's pages. Each page object creates and owns its
// controls, lays them out for any window size and re-applies its texts; the
// window routes each control's notifications to the page that owns it.
//
// Page controls are described by design rectangles for a 1300 x 788 client
// area, relative to the page's origin. Layout multiplies every length by the
// scale factor s = client height / 788 and truncates, so a maximised window
// grows the pages while the frame keeps its fixed offsets from the edges.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/skin/Controls.h"

namespace korvanel {

// One length scaled and truncated the way every page control is.
inline int Scaled(int length, double s) {
    return static_cast<int>(length * s);
}

// The box the pages are designed in: 1300 x 788 design units at scale s,
// centred horizontally in the client area, so a wide window keeps the pages
// in the middle instead of leaving an empty strip on one side.
inline DUI::MRect ContentBox(const DUI::MRect& client, double s) {
    const int width = std::min(Scaled(1300, s), client.Width());
    const int left = client.left + (client.Width() - width) / 2;
    return {left, client.top, left + width, client.bottom};
}

class MainPage {
public:
    // `host` is the window the page's controls live in; a page needs nothing
    // more of it, so a test builds one in any skin window.
    explicit MainPage(DUI::MWindow& host) : host_(host) {}
    virtual ~MainPage() { *alive_ = false; }
    MainPage(const MainPage&) = delete;
    MainPage& operator=(const MainPage&) = delete;

    virtual void Build() = 0;
    // Places the page for the client rectangle at scale s.
    virtual void Layout(const DUI::MRect& client, double s);
    // Sets every text of the page again from the current language.
    void RefreshTexts();
    // Notifications of the page's controls; 1 when a handler ran.
    virtual DUI::LRESULT OnNotify(int /*id*/, int /*code*/, DUI::WPARAM /*param*/, DUI::LPARAM /*extra*/) {
        return 0;
    }
    DUI::MTabLayout* Container() const { return container_; }
    // The window's controls are about to go (the window closes): calls
    // queued into the page from now on are dropped. GUI thread.
    void Retire() { *alive_ = false; }
    // The scale the next Layout runs at; Origin places the page with it.
    void SetLayoutScale(double s) { layoutScale_ = s; }

protected:
    // A group of controls placed together; hidden groups get empty rectangles.
    struct Placed {
        DUI::MControl* control = nullptr;
        DUI::MRect design; // relative to the group origin, at scale 1
        int fontSize = 0;  // design text size; 0 keeps the control's
    };
    struct Group {
        DUI::MPoint origin; // relative to the page origin, at scale 1
        std::vector<Placed> controls;
        bool shown = true;
    };

    // Creates a control in the page container (or the window when there is
    // none) in the current group, placed at `design`.
    DUI::MControl* Add(const char* className, int id, DUI::MRect design, int fontSize = 0);
    template <class T>
    T* Add(int id, DUI::MRect design, int fontSize = 0) {
        return dynamic_cast<T*>(Add(T::kClassName, id, design, fontSize));
    }
    // The common controls of the pages: a label, and a push button on the
    // theme's button image, each with its text number.
    DUI::MText* AddLabel(int id, DUI::MRect design, int textId, int fontSize = 14);
    DUI::MButton* AddButton(int id, DUI::MRect design, int textId, int fontSize = 14);
    // Radio buttons of one group, one below the other 32 units apart from
    // `first`, with consecutive ids; item `checked` is selected.
    void AddRadios(int firstId, DUI::MRect first, const char* group, std::initializer_list<int> textIds,
                   int checked);
    // The page's controls go into the page container with this id.
    void UseContainer(int id);
    // Starts a new group at `origin`; returns its index.
    int BeginGroup(DUI::MPoint origin);
    void SetGroupShown(int group, bool shown);

    // Text bindings: applied now and on every refresh.
    void Text(DUI::MControl* control, int textId);
    void Tip(DUI::MControl* control, int textId);
    void Items(DUI::MListBase* list, std::initializer_list<int> textIds);
    void Composed(std::function<void()> apply);

    // Where the page's design origin lies in client coordinates.
    virtual DUI::MPoint Origin(const DUI::MRect& client) const;
    // The common look: background, caption strip and title (size 18), for
    // page containers.
    void AddPageFrame(int backgroundId, int captionId, int titleId, int titleText);
    // Background and caption strip over the whole container.
    void LayoutFilled(double s);
    // Places groups [first, last) from `origin`; last -1 means to the end.
    void PlaceGroups(double s, DUI::MPoint origin, int first = 0, int last = -1);

    // A control of the host by id (the page's own, or one of the frame).
    DUI::MControl* Find(int id) const { return host_.GetControl(id); }
    template <class T>
    T* Find(int id) const {
        return dynamic_cast<T*>(host_.GetControl(id));
    }

    DUI::MWindow& host_;
    DUI::MTabLayout* container_ = nullptr;
    std::vector<Group> groups_;
    std::vector<std::function<void()>> texts_;
    // Controls that always cover the whole container (backgrounds, strips).
    struct Filled {
        DUI::MControl* control;
        int height; // 0 = the whole container, else a strip of this design height
    };
    std::vector<Filled> filled_;
    // Set by the window's layout; read also when a worker refresh places a
    // page again (the lighting page's groups).
    std::atomic<double> layoutScale_{1.0};
    // Guards the calls a page queues for the GUI thread: false once the page
    // or the window's controls are gone. Read and written on the GUI thread.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A caption, a help button and a reset button on a group background; the
// usual head of a settings group.
struct GroupHead {
    int background;
    int caption;
    int captionText;
    int help = 0;
    int reset = 0;
    int resetTip = 0;
};

} // namespace korvanel
