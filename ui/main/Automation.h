// A driver for tests that run the program as a process of its own
// (KORVANEL_AUTOMATION=DIR). The program then reports what its window shows
// in DIR/state.txt, one "key=value" per line, rewritten whenever it changes,
// and takes extra messages through --send:
//
//   korvanel --send 3001 ID [PARAM]   a click (code 2) on control ID with PARAM
//                                     (48 with an item index changes the tab;
//                                     a check box flips, a radio or colour
//                                     button is chosen,
//                                     PARAM naming which of those sharing ID)
//   korvanel --send 3002 N            saves the window as DIR/shot-N.png
//   korvanel --send 3003 ID           types DIR/input.txt into edit ID (its
//                                     focus enters, the text is set, the
//                                     focus leaves)
//   korvanel --send 3004 ID CODE      notification CODE (low byte) with the
//                                     parameter CODE >> 8 from control ID
//                                     (1 = slider moving, 2 = released...)
//   korvanel --send 3005 KEYSYM DOWN  a key press (DOWN 1) or release (0) of
//                                     the X key symbol KEYSYM, delivered to
//                                     the window that has the focus
//   korvanel --send 3006 ID POS       drags slider ID to POS and releases it
//   korvanel --send 3007 COMMAND      chooses COMMAND in the open pop-up menu
//   korvanel --send 3008 N            chooses item N of the tray icon's menu
//                                     (as it is filled when it opens)
//
// A file dialog opened meanwhile is answered with the path in DIR/file.txt
// (no such file: cancelled).
//
// Keys of state.txt: title, state_text_id (50, 51 or 52), state_text,
// page (the selected tab id, or "settings"), dpi_stage (the DPI page's
// selected stage), model_present, picker_count,
// picker.<i> ("name|type|kind|state"), shot (the last N saved), and for
// every control of the main window and of an open dialog
// ctl.<id>="visible|enabled|checked|value|title" (value: a slider's
// position, a list's selected index, the DPI stages' values as "400,800",
// the colour of a colour button, palette or preview, otherwise empty); a
// dialog's controls
// are listed as dlg.<window name>.<id>.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>

namespace korvanel {

class DeviceMainDlg;
struct InstanceRequest;

inline constexpr std::uint32_t kAutomationClick = 3001;
inline constexpr std::uint32_t kAutomationShot = 3002;
inline constexpr std::uint32_t kAutomationType = 3003;
inline constexpr std::uint32_t kAutomationNotify = 3004;
inline constexpr std::uint32_t kAutomationKey = 3005;
inline constexpr std::uint32_t kAutomationSlide = 3006;
inline constexpr std::uint32_t kAutomationMenu = 3007;
inline constexpr std::uint32_t kAutomationTrayMenu = 3008;

class Automation : public QObject {
public:
    Automation(DeviceMainDlg& window, std::string folder);
    ~Automation() override;

    // The messages a test driver may send besides the usual ones.
    static bool Accepts(const InstanceRequest& request);
    // True when the message was one of the driver's (then it is handled).
    // GUI thread.
    bool Handle(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    // What the window shows now, as state.txt holds it.
    std::string StateText();

private:
    void WriteState();

    DeviceMainDlg& window_;
    std::string folder_;
    QTimer timer_;
    std::string written_;
    long long lastShot_ = -1;
};

} // namespace korvanel
