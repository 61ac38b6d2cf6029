#include "ui/skin/KeyCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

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
    if (name.empty())
        return out;
    out.kind = korvanel::kRawKeyboard;
    out.up = e.type() == QEvent::KeyRelease ? 1 : 0;
    out.vk = *vk;
    out.name = std::move(name);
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
    if (m_widget && !m_grabbing && m_widget->isActiveWindow()) {
        m_widget->grabKeyboard();
        m_grabbing = true;
    }
}

void KeyCapture::Release() {
    if (m_widget && m_grabbing)
        m_widget->releaseKeyboard();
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
