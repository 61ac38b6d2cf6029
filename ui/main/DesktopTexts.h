// Language texts of the window's desktop behaviour: connection states, the
// missing device permission, the tray and the battery notice.
#pragma once

namespace korvanel::texts {

inline constexpr int kMouseAsleep = 900;     // only the receiver answers
inline constexpr int kNotConnected = 901;    // a model card that is not connected
inline constexpr int kNoPermission = 902;    // %s device node, %s rules file
inline constexpr int kTrayOpen = 903;        // the tray menu's first item
inline constexpr int kBatteryLevel = 904;    // "%d%%" with its label
inline constexpr int kCharging = 905;        // charging state in the tray tip
inline constexpr int kBatteryLowTitle = 906; // notice title
inline constexpr int kBatteryLowBody = 907;  // %s model, %d level

// A change the sleeping mouse could not take waits for its wake.
inline constexpr int kAsleepChangesKept = 1150; // the asleep notice
inline constexpr int kChangesKept = 1151;       // the state line

} // namespace korvanel::texts
