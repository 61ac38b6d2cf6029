// A driver for tests that run the program as a process of its own
// (KORVANEL_AUTOMATION=DIR). The program then reports what its window shows
// in DIR/state.txt, one "key=value" per line, rewritten whenever it changes,
// and takes two extra messages through --send:
//
//   korvanel --send 3001 ID [PARAM]   a click (code 2) on control ID with PARAM
//                                     (48 with an item index changes the tab)
//   korvanel --send 3002 N            saves the window as DIR/shot-N.png
//
// Keys of state.txt: title, state_text_id (50, 51 or 52), state_text,
// page (the selected tab id, or "settings"), dpi_stage (the DPI page's
// selected stage), model_present, picker_count,
// picker.<i> ("name|type|kind|state"), shot (the last N saved).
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

class Automation : public QObject {
public:
    Automation(DeviceMainDlg& window, std::string folder);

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
