#include "ui/skin/KeyCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

#include <string>
#include <utility>

#include "ui/skin/Window.h"

namespace DUI {

namespace {

// The name the toolkit gives a key in the current layout, keypad keys with
// "Num " before it as the desktop's own keyboard settings show them.
std::string ToolkitName(const QKeyEvent& e, bool keypad) {
    const int key = e.key();
    QString name;
    if (key != 0 && key != Qt::Key_unknown)
        name = QKeySequence(key).toString(QKeySequence::NativeText);
    if (name.isEmpty())
        name = e.text().toUpper();
    if (name.isEmpty() || !name.at(0).isPrint())
        return {};
    const bool keypadCharacter = keypad && (key < Qt::Key_Escape); // digits, operators, decimal point
    return ((keypadCharacter ? QStringLiteral("Num ") : QString()) + name).toStdString();
}

// The toolkit's key for a code, when the event itself carries none (an
// event made from a bare key symbol, as a test driver or an input tool
// sends it): the name then comes from the key the code stands for.
int ToolkitKeyOf(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    constexpr std::pair<int, int> kKeys[] = {
        {8, Qt::Key_Backspace},      {9, Qt::Key_Tab},          {13, Qt::Key_Return},
        {20, Qt::Key_CapsLock},      {27, Qt::Key_Escape},      {32, Qt::Key_Space},
        {33, Qt::Key_PageUp},        {34, Qt::Key_PageDown},    {35, Qt::Key_End},
        {36, Qt::Key_Home},          {37, Qt::Key_Left},        {38, Qt::Key_Up},
        {39, Qt::Key_Right},         {40, Qt::Key_Down},        {45, Qt::Key_Insert},
        {46, Qt::Key_Delete},        {145, Qt::Key_ScrollLock}, {0xBA, Qt::Key_Semicolon},
        {0xBB, Qt::Key_Equal},       {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},
        {0xBE, Qt::Key_Period},      {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft},
        {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight},
        {0xDE, Qt::Key_Apostrophe},
    };
    for (const auto& [code, key] : kKeys)
        if (code == vk)
            return key;
    return 0;
}

std::string CodeName(int vk) {
    if (vk >= 96 && vk <= 105)
        return "Num " + std::to_string(vk - 96);
    const int key = ToolkitKeyOf(vk);
    return key ? QKeySequence(key).toString(QKeySequence::NativeText).toStdString() : std::string();
}

} // namespace

KeyCapture::~KeyCapture() {
    StopCapture();
}

korvanel::RawKeyEvent KeyCapture::Decode(const QKeyEvent& e) {
    korvanel::RawKeyEvent out;
    const std::uint32_t keysym = e.nativeVirtualKey();
    const auto vk = korvanel::VirtualKeyOf(keysym, e.nativeScanCode());
    if (!vk)
        return out;
    std::string name = korvanel::FixedKeyName(*vk);
    if (name.empty())
        name = ToolkitName(e, korvanel::IsKeypadSymbol(keysym));
    if (name.empty() && (e.key() == 0 || e.key() == Qt::Key_unknown))
        name = CodeName(*vk);
    if (name.empty())
        return out;
    out.kind = korvanel::kRawKeyboard;
    out.up = e.type() == QEvent::KeyRelease ? 1 : 0;
    out.vk = *vk;
    out.name = std::move(name);
    const Qt::KeyboardModifiers held = e.modifiers();
    out.modifiers = (held & Qt::ControlModifier ? 0x01 : 0) | (held & Qt::ShiftModifier ? 0x02 : 0) |
                    (held & Qt::AltModifier ? 0x04 : 0) | (held & Qt::MetaModifier ? 0x08 : 0);
    return out;
}

void KeyCapture::StartCapture(MWindow& window, int mode, Sink sink) {
    QWidget* widget = window.GetWidget();
    if (!widget)
        return;
    if (m_widget != widget) {
        StopCapture();
        m_widget = widget;
        // Every key of the application passes here first while capturing,
        // whichever control has the focus.
        qApp->installEventFilter(this);
    }
    m_mode = mode;
    m_sink = std::move(sink);
    Grab();
}

void KeyCapture::StopCapture() {
    if (!m_widget)
        return;
    Release();
    qApp->removeEventFilter(this);
    m_widget = nullptr;
    m_mode = kCaptureNone;
    m_sink = nullptr;
}

void KeyCapture::Grab() {
    if (m_widget && !m_held && m_widget->isActiveWindow()) {
        // Inside the application every key goes to the window; whether the
        // desktop hands over its own shortcuts is the platform's to say
        // (a Wayland compositor, for one, keeps them).
        m_widget->grabKeyboard();
        m_held = true;
        QWindow* window = m_widget->windowHandle();
        m_grabbing = window && window->setKeyboardGrabEnabled(true);
    }
}

void KeyCapture::Release() {
    if (m_widget && m_held)
        m_widget->releaseKeyboard();
    m_held = false;
    m_grabbing = false;
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    if (!m_widget)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != m_widget)
            return false;
        const korvanel::RawKeyEvent key = Decode(*static_cast<QKeyEvent*>(event));
        if (key.kind == korvanel::kRawKeyboard && m_sink)
            m_sink(key);
        return true; // a captured key types nothing and moves no focus
    }
    case QEvent::WindowDeactivate:
        // The user went elsewhere: the desktop gets its keys back.
        if (watched == m_widget)
            Release();
        return false;
    case QEvent::WindowActivate:
        if (watched == m_widget)
            Grab();
        return false;
    default:
        return false;
    }
}

} // namespace DUI
