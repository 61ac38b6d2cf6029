// Keyboard capture: while active, every key pressed or released in the
// capturing window reaches a sink as a RawKeyEvent (virtual-key code with
// left/right modifiers and the keypad told apart, and a display name),
// before any control sees it. The window grabs the keyboard meanwhile, so
// the Windows keys, Alt combinations and Print Screen come to it instead of
// the desktop where the platform allows that; the grab ends with the
// capture or when the window loses the focus. Mouse buttons never produce
// events. GUI thread only.
#pragma once

#include <QObject>

#include <functional>

#include "platform/KeySymbols.h"

class QKeyEvent;

namespace DUI {

class MWindow;

// What a captured key is for; the consumer is chosen by the mode.
enum KeyCaptureMode : int {
    kCaptureNone = 0,
    kCaptureMacroRecording = 1,
    kCaptureKeyAssign = 10,
    kCaptureRecordItemKey = 12,
};

class KeyCapture : public QObject {
public:
    using Sink = std::function<void(const korvanel::RawKeyEvent&)>;

    KeyCapture() = default;
    ~KeyCapture() override;

    // Starts (or renews) the capture for `window`: events go to `sink`.
    void StartCapture(MWindow& window, int mode, Sink sink);
    void StopCapture();
    bool Active() const { return m_widget != nullptr; }
    int Mode() const { return m_mode; }
    // Whether the desktop granted the window its keyboard grab now (false
    // where the platform refuses grabs; the keys of the focused window
    // are captured all the same).
    bool Grabbing() const { return m_grabbing; }

    // The event of one key press or release; kind 0 when the key has no code
    // or no name (such events are dropped).
    static korvanel::RawKeyEvent Decode(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Grab();
    void Release();

    QWidget* m_widget = nullptr;
    int m_mode = kCaptureNone;
    Sink m_sink;
    bool m_held = false;     // the application's own grab
    bool m_grabbing = false; // the desktop's
};

} // namespace DUI
