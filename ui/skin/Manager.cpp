#include "ui/skin/Manager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMetaObject>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "platform/Paths.h"
#include "ui/skin/Control.h"

namespace DUI {

namespace {

struct Globals {
    std::mutex mutex;
    void* instance = nullptr;
    std::string caption = "Korvanel Mouse Center";
    std::string theme = "default/";
    std::string fonts[2] = {"Open Sans Semibold", "Open Sans Semibold"};
    korvanel::Clock* clock = nullptr;
};

Globals& G() {
    static Globals g;
    return g;
}

// The face that carries Chinese glyphs; also what "黑体" (a Windows face
// name the description files use) stands for here.
constexpr const char* kCjkFace = "WenQuanYi Micro Hei";

bool IsCjkFaceName(const std::string& name) {
    return name == "黑体" || name == "SimHei" || name == "微软雅黑" || name == "Microsoft YaHei" ||
           name == "宋体" || name == "SimSun";
}

} // namespace

void Manager::SetInstance(void* instance) {
    std::lock_guard lock(G().mutex);
    G().instance = instance;
}

void* Manager::GetInstance() {
    std::lock_guard lock(G().mutex);
    return G().instance;
}

void Manager::SetDeviceName(const std::string& caption) {
    std::lock_guard lock(G().mutex);
    G().caption = caption;
}

std::string Manager::GetDeviceName() {
    std::lock_guard lock(G().mutex);
    return G().caption;
}

std::string Manager::GetTheme() {
    std::lock_guard lock(G().mutex);
    return G().theme;
}

void Manager::SetTheme(const std::string& theme) {
    {
        std::lock_guard lock(G().mutex);
        G().theme = theme.empty() || theme.back() == '/' || theme.back() == '\\' ? theme : theme + "/";
    }
    ImageCache::Clear();
}

std::string Manager::GetSkinFolder() {
    if (const char* dir = std::getenv("KORVANEL_SKIN_DIR"); dir && *dir) {
        std::string d = dir;
        return d.back() == '/' ? d : d + "/";
    }
    return korvanel::ProgramFolder() + "skins/" + korvanel::NativeSeparators(GetTheme());
}

void Manager::SetFontName(const std::string& name) {
    std::lock_guard lock(G().mutex);
    G().fonts[0] = G().fonts[1] = name;
}

void Manager::SetFontName(int index, const std::string& name) {
    std::lock_guard lock(G().mutex);
    G().fonts[index == 1 ? 1 : 0] = name;
}

std::string Manager::GetFontName(int index) {
    std::lock_guard lock(G().mutex);
    return G().fonts[index == 1 ? 1 : 0];
}

QFont Manager::MakeFont(const std::string& name, int pixelSize, bool bold, bool underline) {
    std::string face = name.empty() ? GetFontName(0) : name;
    QFont font;
    QStringList families;
    if (IsCjkFaceName(face)) {
        families << QString::fromUtf8(kCjkFace) << QString::fromUtf8(GetFontName(0).c_str());
    } else if (face == "Open Sans Semibold") {
        // fontconfig lists the semibold cut as a style of "Open Sans".
        families << "Open Sans Semibold"
                 << "Open Sans" << QString::fromUtf8(kCjkFace);
        font.setWeight(QFont::DemiBold);
    } else {
        families << QString::fromUtf8(face.c_str()) << QString::fromUtf8(kCjkFace);
    }
    font.setFamilies(families);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
    if (bold)
        font.setWeight(QFont::Bold);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Manager::UseThemeLook() {
    static bool done = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (done || !app)
        return;
    done = true;
    // Fusion draws with the palette alone; the desktop's own style may not.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        QApplication::setStyle(fusion);
    const QColor window(0x15, 0x17, 0x1C), base(0x1E, 0x21, 0x28), text(0xDC, 0xDF, 0xE4),
        button(0x24, 0x28, 0x30), dim(0x6A, 0x70, 0x7A), highlight(0x2E, 0x6F, 0x8A);
    QPalette pal;
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, QColor(0x23, 0x27, 0x2F));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::BrightText, Qt::white);
    pal.setColor(QPalette::Highlight, highlight);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0x23, 0x27, 0x2F));
    pal.setColor(QPalette::ToolTipText, text);
    pal.setColor(QPalette::PlaceholderText, QColor(0x70, 0x76, 0x80));
    pal.setColor(QPalette::Link, FromArgb(m_select_color.load()));
    pal.setColor(QPalette::Light, QColor(0x3A, 0x40, 0x4C));
    pal.setColor(QPalette::Midlight, QColor(0x30, 0x35, 0x3F));
    pal.setColor(QPalette::Mid, QColor(0x2A, 0x2E, 0x36));
    pal.setColor(QPalette::Dark, QColor(0x10, 0x12, 0x16));
    pal.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, dim);
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(0x1C, 0x1E, 0x23));
    QApplication::setPalette(pal);
}

void Manager::SetRightToLeft(bool rightToLeft) {
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    if (QGuiApplication::layoutDirection() != direction)
        QGuiApplication::setLayoutDirection(direction);
}

bool Manager::IsRightToLeft() {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

void Manager::StyleMenu(QMenu* menu) {
    if (!menu)
        return;
    menu->setStyleSheet(
        "QMenu { background: #1E2128; color: #DCDFE4; border: 1px solid #3A404C; padding: 4px; }"
        "QMenu::item { padding: 6px 18px; border-radius: 3px; }"
        "QMenu::item:selected { background: #2E6F8A; color: white; }"
        "QMenu::item:disabled { color: #6A707A; }"
        "QMenu::separator { height: 1px; background: #3A404C; margin: 4px 8px; }");
    menu->setFont(MakeFont("", 13, false, false));
}

void Manager::SetClock(korvanel::Clock* clock) {
    std::lock_guard lock(G().mutex);
    G().clock = clock;
}

korvanel::Clock& Manager::GetClock() {
    std::lock_guard lock(G().mutex);
    return G().clock ? *G().clock : korvanel::SystemClock();
}

bool Manager::IsGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// Calls queued for the GUI thread. Our own queue under a std::mutex rather
// than closures carried by Qt's event queue: the hand-over is then plain
// to see for ThreadSanitizer (Qt's internal locks are not), and the order
// is ours to keep. Qt only carries a wake-up per queued call.
struct GuiQueue {
    std::mutex mutex;
    std::deque<std::pair<std::function<void()>, std::shared_ptr<const bool>>> calls;
};

GuiQueue& Queue() {
    static GuiQueue q;
    return q;
}

void RunOneQueued() {
    std::pair<std::function<void()>, std::shared_ptr<const bool>> call;
    {
        std::lock_guard lock(Queue().mutex);
        if (Queue().calls.empty())
            return;
        call = std::move(Queue().calls.front());
        Queue().calls.pop_front();
    }
    // One call per wake-up, so a call that runs a modal loop does not hold
    // back the calls queued after it.
    if (!call.second || *call.second)
        call.first();
}

// Receives the wake-ups. A bare custom event that is never looked at: all
// that crosses the threads through Qt is "there is work".
class WakeReceiver : public QObject {
public:
    static constexpr QEvent::Type kWake = QEvent::Type(QEvent::User + 0x4B1);

protected:
    void customEvent(QEvent*) override { RunOneQueued(); }
};

WakeReceiver* Receiver() {
    // Created with the application's thread affinity the first time; lives
    // for the rest of the process.
    static WakeReceiver* receiver = [] {
        auto* r = new WakeReceiver;
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return receiver;
}

} // namespace

bool Manager::Post(std::function<void()> fn, std::shared_ptr<const bool> alive) {
    QObject* app = QCoreApplication::instance();
    if (!app)
        return false; // no application yet: nothing can be shown anyway
    {
        std::lock_guard lock(Queue().mutex);
        Queue().calls.emplace_back(std::move(fn), std::move(alive));
    }
    QCoreApplication::postEvent(Receiver(), new QEvent(WakeReceiver::kWake));
    return true;
}

void Manager::RunOnGui(std::function<void()> fn, std::shared_ptr<const bool> alive) {
    if (IsGuiThread())
        fn();
    else
        Post(std::move(fn), std::move(alive));
}

// ---------------------------------------------------------------------------

namespace {

struct ImageStore {
    std::mutex mutex;
    std::map<std::string, QImage> images;
};

ImageStore& Images() {
    static ImageStore s;
    return s;
}

} // namespace

QImage ImageCache::Get(const std::string& name) {
    if (name.empty())
        return {};
    return GetPath(Manager::GetSkinFolder() + name);
}

QImage ImageCache::GetPath(const std::string& fullPath) {
    if (fullPath.empty())
        return {};
    std::string path = korvanel::NativeSeparators(fullPath);
    auto& store = Images();
    {
        std::lock_guard lock(store.mutex);
        if (auto it = store.images.find(path); it != store.images.end())
            return it->second;
    }
    // Read outside the lock; two threads loading the same file both get a
    // valid image and one of them is kept.
    QImageReader reader(QString::fromUtf8(path.c_str()));
    QImage image = reader.read();
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard lock(store.mutex);
    return store.images.emplace(path, image).first->second;
}

MSize ImageCache::SizeOf(const std::string& name) {
    QImage image = Get(name);
    return image.isNull() ? MSize{} : MSize{image.width(), image.height()};
}

void ImageCache::Clear() {
    std::lock_guard lock(Images().mutex);
    Images().images.clear();
}

HICON MRender::LoadIconFromFile(const std::string& path) {
    QString file = QString::fromUtf8(korvanel::NativeSeparators(path).c_str());
    QImageReader reader(file);
    if (!reader.canRead())
        return nullptr;
    QIcon icon;
    // An .ico may hold several sizes; take them all.
    do {
        QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (icon.isNull())
        return nullptr;
    return std::make_shared<const QIcon>(icon);
}

} // namespace DUI
