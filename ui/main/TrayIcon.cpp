#include "ui/main/TrayIcon.h"

#include <QMenu>

#include "shell/Language.h"
#include "ui/skin/Manager.h"
#include "ui/skin/Window.h"

namespace korvanel {

namespace {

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
    QAction* exit = menu_->addAction(QString());
    connect(exit, &QAction::triggered, this, [this] { ChooseExit(); });
    // The text is read each time the menu opens, so a language change needs
    // no refresh here.
    connect(menu_.get(), &QMenu::aboutToShow, this,
            [exit] { exit->setText(QString::fromStdString(GetText(kExitMenuText))); });
    exit->setText(QString::fromStdString(GetText(kExitMenuText)));
}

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
    icon_->setIcon(image ? *image : QIcon());
    icon_->setToolTip(CutTip(tip));
    icon_->show();
    shown_ = true;
    return shown_;
}

void TrayIcon::Remove() {
    if (!shown_)
        return;
    shown_ = false;
    if (icon_)
        icon_->hide();
}

std::string TrayIcon::Tip() const {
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
        return;
    }
    DUI::PostMessage(window_, kMsgTrayIcon, kTrayIconId, mouse);
}

void TrayIcon::ChooseExit() {
    DUI::PostMessage(window_, DUI::WM_COMMAND, kCmdExit, 0);
}

} // namespace korvanel
