// What discovery and the connection handling do to the main window. The
// window implements it; the tests use a recording fake. Calls come from the
// worker thread (discovery, pop-ups) and the window thread alike.
#pragma once

#include <string_view>

#include "devices/SupportedModelSink.h"

namespace korvanel {

class DeviceWindowPort {
public:
    virtual ~DeviceWindowPort() = default;

    // The saved current model (settings value "DeviceType").
    virtual int SavedDeviceType() = 0;
    virtual void SaveDeviceType(int deviceType) = 0;

    // Registers the window's copy of the catalogue, identity by identity in
    // catalogue order.
    virtual void RegisterCatalogue(SupportedModelSink& sink) = 0;
    // Loads the description file of a model into the window.
    virtual void LoadDeviceDescription(int deviceType) = 0;

    // The device-list control.
    virtual void MarkAllDevicesNotConnected() = 0;
    virtual void SetDeviceState(int deviceType, int connectionKind, int state) = 0;
    virtual void SetDeviceVersion(int deviceType, int releaseNumber) = 0;
    // Selects the entry of a model and returns the type then selected (the
    // control falls back to an available entry when that model is absent).
    virtual int SelectDevice(int deviceType) = 0;

    // The no-device (kNoConnection), wired or wireless view and title.
    virtual void ShowConnectionState(int connectionKind) = 0;

    // Transient windows, by their title.
    virtual void PostClose(std::string_view title, int wParam) = 0;
    virtual void HideWindow(std::string_view title) = 0;
    virtual void HideSaveWait() = 0;
    virtual void StopMacroRecording() = 0;
    virtual void DropDpiFocus() = 0;
};

} // namespace korvanel
