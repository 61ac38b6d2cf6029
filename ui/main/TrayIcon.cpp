/*
 * Wraps a Qt status-area icon for the main window and turns desktop clicks and menu choices into
 * messages posted to that window instead of calling it directly. The menu exists from construction
 * and is rebuilt each time it opens, while the Qt icon object is created on the first Add, which
 * hands it the menu and the click handler. ApplyIcon draws the battery badge over the stored base
 * image and runs on each Add and on each badge change. SetProfiles supplies the profile list and
 * the choice handler as callbacks.
 */
#include "ui/main/TrayIcon.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "shell/BatteryCare.h"
#include "shell/Language.h"
#include "ui/main/DesktopTexts.h"
#include "ui/skin/Manager.h"
#include "ui/skin/Window.h"

namespace korvanel {

namespace {

// Cuts to kTrayTipLength UTF-16 units: a 130-unit caption keeps 127 units, or 126 when unit 127 is
// a high surrogate whose low half was cut off.
QString CutTip(const std::string& tip) {
    QString text = QString::fromStdString(tip);
    if (text.size() > kTrayTipLength) {
        text.truncate(kTrayTipLength);
        // Never leave half of a surrogate pair at the end.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

TrayIcon::TrayIcon(DUI::HWND window) : window_(window), menu_(std::make_unique<QMenu>()) {
    // The items are built each time the menu opens, so a language change or
    // another profile needs no refresh here.
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { FillMenu(); });
    DUI::Manager::StyleMenu(menu_.get());
    // Fills the menu once now, so it already has items before it first opens, for example when a
    // test reads Menu().
    FillMenu();
}

void TrayIcon::FillMenu() {
    // Drops the previous build's actions so that repeated opens do not stack items.
    menu_->clear();
    QAction* open = menu_->addAction(QString::fromStdString(GetText(texts::kTrayOpen)));
    connect(open, &QAction::triggered, this, [this] { ChooseOpen(); });
    // With no source set, the menu holds only Open and Exit, with a single separator between them.
    const std::vector<TrayProfile> profiles = profiles_ ? profiles_() : std::vector<TrayProfile>{};
    if (!profiles.empty()) {
        menu_->addSeparator();
        // The group is parented to the menu and is exclusive, so only one profile item shows as
        // checked.
        auto* group = new QActionGroup(menu_.get());
        group->setExclusive(true);
        for (const auto& p : profiles) {
            QAction* item = menu_->addAction(QString::fromStdString(p.name));
            item->setCheckable(true);
            item->setChecked(p.active);
            item->setData(p.id);
            group->addAction(item);
            // The id is captured by value, and chooseProfile_ is checked at click time, so a
            // handler set after the build is still used.
            connect(item, &QAction::triggered, this, [this, id = p.id] {
                if (chooseProfile_)
                    chooseProfile_(id);
            });
        }
    }
    menu_->addSeparator();
    QAction* exit = menu_->addAction(QString::fromStdString(GetText(kExitMenuText)));
    connect(exit, &QAction::triggered, this, [this] { ChooseExit(); });
}

// Only stores the callbacks; they take effect at the next FillMenu, that is, the next time the
// menu opens.
void TrayIcon::SetProfiles(std::function<std::vector<TrayProfile>()> source,
                           std::function<void(int)> choose) {
    profiles_ = std::move(source);
    chooseProfile_ = std::move(choose);
}

bool TrayIcon::Available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetTip(const std::string& tip) {
    // Before the first Add there is no icon and the tip is dropped; Add sets its own tip.
    if (icon_)
        icon_->setToolTip(CutTip(tip));
}

void TrayIcon::SetBattery(int level, bool charging) {
    // Level 0 or below gives no badge even while charging; otherwise charging gives 2 and a low
    // level gives 1. For example, level 50 while charging gives 2.
    const int badge = level <= 0 ? 0 : charging ? 2 : BatteryLow(level) ? 1 : 0;
    // An unchanged badge skips the redraw.
    if (badge == badge_)
        return;
    badge_ = badge;
    ApplyIcon();
}

void TrayIcon::ApplyIcon() {
    // Without an icon, badge_ is still kept and is drawn by the next Add.
    if (!icon_)
        return;
    if (badge_ == 0 || base_.isNull()) {
        icon_->setIcon(base_);
        return;
    }
    // A dot in the lower right corner, as status icons mark a state.
    QPixmap pixmap = base_.pixmap(64, 64);
    // An empty pixmap leaves the previous icon in place.
    if (pixmap.isNull())
        return;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(pixmap.width() * 0.56, pixmap.height() * 0.56, pixmap.width() * 0.42,
                     pixmap.height() * 0.42);
    p.setPen(QPen(QColor(0x16, 0x18, 0x1D), pixmap.width() * 0.05));
    p.setBrush(badge_ == 1 ? QColor(0xE8, 0x4A, 0x3C) : QColor(0x40, 0xD0, 0x80));
    p.drawEllipse(dot);
    p.end();
    icon_->setIcon(QIcon(pixmap));
}

void TrayIcon::ChooseOpen() {
    // Posts the same message as a left press, so the window treats the menu's Open and a click on
    // the icon alike.
    DUI::PostMessage(window_, kMsgTrayIcon, kTrayIconId, kTrayLeftDown);
}

// After Remove, icon_ is destroyed before menu_ because it is declared later, so the icon never
// outlives the menu it references.
TrayIcon::~TrayIcon() {
    Remove();
}

bool TrayIcon::Add(const std::string& tip, const DUI::HICON& image) {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        // Status-notifier hosts open the menu themselves and may never report
        // the right click, so the menu is handed to the icon as well.
        icon_->setContextMenu(menu_.get());
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { Activate(reason); });
    }
    // A null image handle gives an empty QIcon.
    base_ = image ? *image : QIcon();
    ApplyIcon();
    icon_->setToolTip(CutTip(tip));
    icon_->show();
    // Set regardless of what the desktop does, so Add returns true on every call.
    shown_ = true;
    return shown_;
}

// Only hides the icon; the icon object stays alive for reuse by the next Add.
void TrayIcon::Remove() {
    if (!shown_)
        return;
    shown_ = false;
    if (icon_)
        icon_->hide();
}

std::string TrayIcon::Tip() const {
    // Reads the text back from the icon, so it returns the cut tip, or empty before the first Add.
    return icon_ ? icon_->toolTip().toStdString() : std::string();
}

void TrayIcon::Activate(QSystemTrayIcon::ActivationReason reason) {
    DUI::LPARAM mouse = 0;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        mouse = kTrayLeftDown;
        break;
    case QSystemTrayIcon::DoubleClick:
        mouse = kTrayLeftDoubleClick;
        break;
    case QSystemTrayIcon::Context:
        mouse = kTrayRightUp;
        break;
    default:
        // Any other activation reason posts nothing.
        return;
    }
    DUI::PostMessage(window_, kMsgTrayIcon, kTrayIconId, mouse);
}

void TrayIcon::ChooseExit() {
    DUI::PostMessage(window_, DUI::WM_COMMAND, kCmdExit, 0);
}

} // namespace korvanel
