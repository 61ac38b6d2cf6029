// Names of the main window's control ids and language texts where the
// pages and the window refer to a control or a text from afar (the ids a
// page gives its controls while building them stay beside their layout).
#pragma once

namespace korvanel::ids {

// The frame.
inline constexpr int kMousePicture = 31;
inline constexpr int kFrameCaption = 34;
inline constexpr int kVersionText = 36;
inline constexpr int kSettingsButton = 40;
inline constexpr int kMaximizeButton = 41;
inline constexpr int kBattery = 43;
inline constexpr int kStateText = 44;
inline constexpr int kProfileButton = 45;
inline constexpr int kFactoryResetButton = 46;
inline constexpr int kTabBackground = 47;
inline constexpr int kTabStrip = 48;
inline constexpr int kHomePage = 49;
inline constexpr int kSettingsPage = 56;
inline constexpr int kDeviceList = 57;
inline constexpr int kNoDeviceBackground = 58;
inline constexpr int kNoDeviceNotice = 59;
inline constexpr int kPreviousDevice = 60;
inline constexpr int kNextDevice = 61;
inline constexpr int kSettingsVersion = 274;

// The performance page.
inline constexpr int kDpiReset = 115;
inline constexpr int kDpiStages = 116;
inline constexpr int kDpiSlider = 117;
inline constexpr int kDpiApply = 118;
inline constexpr int kDpiCount = 120;
inline constexpr int kReportRateReset = 124;
inline constexpr int kReportRates = 125;
inline constexpr int kLiftOffLow = 129;
inline constexpr int kLiftOffHigh = 130;
inline constexpr int kSensorOptions = 134; // all three boxes
inline constexpr int kResponseTime = 139;
inline constexpr int kMoveWakeup = 143;
inline constexpr int kMoveCloseLight = 144;
inline constexpr int kSleepTime = 145;
inline constexpr int kDesktopMouseSettings = 149;

// The lighting page.
inline constexpr int kLightBackground = 192;
inline constexpr int kLightModes = 197;
inline constexpr int kLightRestore = 201;
inline constexpr int kBrightnessLabel = 203;
inline constexpr int kBrightness = 204;
inline constexpr int kSpeedLabel = 206;
inline constexpr int kSpeed = 207;
inline constexpr int kPresetLabel = 208;
inline constexpr int kFirstPresetColour = 209;
inline constexpr int kPresetColours = 8;
inline constexpr int kSlotLabel = 217;
inline constexpr int kFirstLightColour = 218;
inline constexpr int kLightColours = 7;
inline constexpr int kColourCaption = 225;
inline constexpr int kLightPalette = 226;
inline constexpr int kLightPreview = 227;
inline constexpr int kRedField = 231; // green 232, blue 233

// The device-information page.
inline constexpr int kMouseVersion = 243;
inline constexpr int kReceiverVersion = 244;
inline constexpr int kMouseFirmwareState = 246;
inline constexpr int kReceiverFirmwareState = 247;
inline constexpr int kMouseFirmwareUpdate = 248;
inline constexpr int kReceiverFirmwareUpdate = 249;
inline constexpr int kInfoFactoryReset = 250;

// The macro page: one-line hints over the empty macro and event lists.
inline constexpr int kMacroListHint = 820;
inline constexpr int kMacroEventsHint = 821;

} // namespace korvanel::ids

namespace korvanel::texts {

inline constexpr int kNoDevice = 50;
inline constexpr int kWiredConnection = 51;
inline constexpr int kWirelessConnection = 52;
inline constexpr int kNotConnectedTitle = 57;
inline constexpr int kMouseFirmware = 551;
inline constexpr int kReceiverFirmware = 552;
inline constexpr int kFirmwareNeutral = 580;
inline constexpr int kFactoryResetTitle = 570;
inline constexpr int kFactoryResetQuestion = 571;
inline constexpr int kNoMouseTitle = 576;

} // namespace korvanel::texts
