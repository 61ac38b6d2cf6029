// The pop-up menu.
#include <QCoreApplication>
#include <QMenu>

#include "ui/skin/Controls.h"

namespace DUI {

namespace {

// A QMenu that tells its MenuWnd when it closes, so the window can go.
class MenuWidget : public QMenu {
public:
    explicit MenuWidget(QWidget* parent) : QMenu(parent) { Manager::StyleMenu(this); }
};

} // namespace

QWidget* MenuWnd::MakeWidget(QWidget* owner, std::uint32_t) {
    auto* menu = new MenuWidget(owner);
    menu->setFixedWidth(m_width);
    menu->setFont(Manager::MakeFont("", 13, false, false));
    for (const Item& item : m_items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(item.text.c_str()));
        UINT command = item.command;
        QObject::connect(a, &QAction::triggered, menu, [this, command] { Choose(command); });
    }
    // Closing (a choice, a click outside, Escape) ends the menu window; the
    // object goes once the close has finished.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { Manager::Post([this] { delete this; }); });
    return menu;
}

MenuWnd* MenuWnd::Popup(HWND owner, UINT message, const std::vector<Item>& items, MPoint screenPos, int width,
                        bool above) {
    if (!Manager::IsGuiThread())
        return nullptr;
    auto* menu = new MenuWnd;
    menu->m_owner = owner;
    menu->m_message = message;
    menu->m_items = items;
    menu->m_width = std::max(60, width);
    MWindow* ownerWindow = FromHandle(owner);
    if (!menu->Create(ownerWindow ? owner : nullptr, "Menu Window", WS_POPUP,
                      WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                      MRect{screenPos.x, screenPos.y, screenPos.x + menu->m_width, screenPos.y + 10})) {
        delete menu;
        return nullptr;
    }
    if (auto* q = static_cast<QMenu*>(menu->GetWidget())) {
        QPoint at(screenPos.x, screenPos.y);
        if (above)
            at.ry() -= q->sizeHint().height();
        q->popup(at);
    }
    return menu;
}

void MenuWnd::Choose(UINT command) {
    PostMessage(m_owner, m_message, WPARAM(command), 0);
    if (QWidget* w = GetWidget())
        w->hide();
}

LRESULT MenuWnd::OnWindowMessage(UINT msg, WPARAM, LPARAM) {
    if (msg == WM_CLOSE) {
        if (QWidget* w = GetWidget())
            w->hide(); // the hide deletes the menu
    }
    return 0;
}

} // namespace DUI
