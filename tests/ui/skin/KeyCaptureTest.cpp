// Keyboard capture: synthetic key events with their native symbols become
// the events the key page and the macro recorder take.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "tests/ui/UiTest.h"
#include "ui/skin/KeyCapture.h"

using namespace DUI;
using korvanel::RawKeyEvent;

namespace {

// Qt's QKeyEvent constructor takes the native scan code before the native virtual key, so keycode
// becomes nativeScanCode() and keysym becomes nativeVirtualKey(). The native modifiers are left at
// 0, which makes the Qt modifiers the only modifier input.
QKeyEvent Native(QEvent::Type type, int qtKey, std::uint32_t keysym, std::uint32_t keycode,
                 const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    return QKeyEvent(type, qtKey, mods, keycode, keysym, 0, text);
}

// Each case pairs a synthetic event with the kind, up flag, vk and name it must decode to. Kind 2
// marks a decoded key, and kind 0 with vk 0 and an empty name marks one that cannot be decoded.
// Keypad 8 keeps vk 104 whether Num Lock is off or on, while its name follows the symbol. The two
// Enter keys differ in vk (108 against 13).
TEST(KeyCapture, DecodesNativeSymbols) {
    uitest::App();
    struct Case {
        const char* what;
        QKeyEvent event;
        int kind, up, vk;
        std::string name;
    };
    const Case cases[] = {
        {"right Shift down", Native(QEvent::KeyPress, Qt::Key_Shift, 0xFFE2, 62), 2, 0, 161, "RShift"},
        {"right Shift up", Native(QEvent::KeyRelease, Qt::Key_Shift, 0xFFE2, 62), 2, 1, 161, "RShift"},
        {"keypad 8, Num Lock off", Native(QEvent::KeyPress, Qt::Key_Up, 0xFF97, 80, {}, Qt::KeypadModifier),
         2, 0, 104, "Up"},
        {"keypad 8, Num Lock on", Native(QEvent::KeyPress, Qt::Key_8, 0xFFB8, 80, "8", Qt::KeypadModifier), 2,
         0, 104, "Num 8"},
        {"keypad Enter", Native(QEvent::KeyPress, Qt::Key_Enter, 0xFF8D, 104, "\r", Qt::KeypadModifier), 2, 0,
         108, "Num Enter"},
        {"main Enter", Native(QEvent::KeyPress, Qt::Key_Return, 0xFF0D, 36, "\r"), 2, 0, 13, "Return"},
        {"left Windows", Native(QEvent::KeyPress, Qt::Key_Meta, 0xFFEB, 133), 2, 0, 91, "Windows"},
        {"a letter", Native(QEvent::KeyPress, Qt::Key_A, 'a', 38, "a"), 2, 0, 'A', "A"},
        {"F5", Native(QEvent::KeyPress, Qt::Key_F5, 0xFFC2, 71), 2, 0, 0x74, "F5"},
        {"no symbol", Native(QEvent::KeyPress, 0, 0, 0), 0, 0, 0, ""},
        // Events made from a bare key symbol (input tools, test drivers)
        // are named from their code.
        {"bare letter", Native(QEvent::KeyPress, Qt::Key_unknown, 'q', 0), 2, 0, 'Q', "Q"},
        {"bare F12", Native(QEvent::KeyRelease, Qt::Key_unknown, 0xFFC9, 0), 2, 1, 0x7B, "F12"},
        {"bare keypad 3", Native(QEvent::KeyPress, Qt::Key_unknown, 0xFFB3, 0), 2, 0, 99, "Num 3"},
        {"bare Super_R", Native(QEvent::KeyPress, Qt::Key_unknown, 0xFFEC, 0), 2, 0, 92, "RWindows"},
        {"bare unknown symbol", Native(QEvent::KeyPress, Qt::Key_unknown, 0x12345, 0), 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // Each expectation carries the case's label, so a failing row names itself.
        const RawKeyEvent e = KeyCapture::Decode(c.event);
        EXPECT_EQ(e.kind, c.kind) << c.what;
        EXPECT_EQ(e.up, c.up) << c.what;
        EXPECT_EQ(e.vk, c.vk) << c.what;
        EXPECT_EQ(e.name, c.name) << c.what;
    }
    // The modifiers held with a key come along in the key table's bits.
    const RawKeyEvent held = KeyCapture::Decode(
        Native(QEvent::KeyPress, Qt::Key_A, 'a', 38, "A", Qt::ControlModifier | Qt::ShiftModifier));
    // Ctrl with Shift must give 0x03 and Alt with Meta must give 0x0C, so the two pairs occupy
    // separate bits of the mask.
    EXPECT_EQ(held.modifiers, 0x03);
    const RawKeyEvent all = KeyCapture::Decode(
        Native(QEvent::KeyPress, Qt::Key_F5, 0xFFC2, 71, {}, Qt::AltModifier | Qt::MetaModifier));
    EXPECT_EQ(all.modifiers, 0x0C);
}

// While capture is on, key events sent to the focused edit reach the sink callback and the edit
// types nothing. A mouse click adds nothing, and after StopCapture keys no longer reach the sink.
TEST(KeyCapture, WhileActiveKeysGoToTheSinkAndNowhereElse) {
    uitest::App();
    uitest::RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(400, 300));
    auto* edit = dlg.Create<MEdit>(40, {10, 10, 200, 40});
    // The dialog is made active and waited on, so the edit can take focus before capture starts.
    dlg.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
    edit->GetWidget()->setFocus();
    KeyCapture capture;
    std::vector<RawKeyEvent> got;
    capture.StartCapture(dlg, kCaptureKeyAssign, [&](const RawKeyEvent& e) { got.push_back(e); });
    EXPECT_TRUE(capture.Active());
    EXPECT_EQ(capture.Mode(), kCaptureKeyAssign);
    QKeyEvent down = Native(QEvent::KeyPress, Qt::Key_A, 'a', 38, "a");
    QKeyEvent up = Native(QEvent::KeyRelease, Qt::Key_A, 'a', 38, "a");
    QCoreApplication::sendEvent(edit->GetWidget(), &down);
    QCoreApplication::sendEvent(edit->GetWidget(), &up);
    // A press and a release give two entries in that order: the first has vk 'A' from the symbol
    // 'a', and the second is marked up.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].vk, 'A');
    EXPECT_EQ(got[1].up, 1);
    EXPECT_EQ(edit->GetTitle(), ""); // the field typed nothing
    // A mouse click is no key.
    QTest::mouseClick(edit->GetWidget(), Qt::LeftButton);
    EXPECT_EQ(got.size(), 2u);

    capture.StopCapture();
    EXPECT_FALSE(capture.Active());
    EXPECT_FALSE(capture.Grabbing());
    QCoreApplication::sendEvent(edit->GetWidget(), &down);
    EXPECT_EQ(got.size(), 2u);
}

} // namespace
