// The table of control classes that CreateControl knows by name.
#include "ui/skin/Controls.h"

#include <map>

namespace DUI {

namespace {

// Factory<T> yields a capture-free lambda that builds a new default-constructed T on each call and
// hands it back as the unique_ptr<MControl> the table holds, so controls made from one entry share
// no state.
template <class T>
ControlFactory Factory() {
    return [] { return std::make_unique<T>(); };
}

} // namespace

// Fills the table keyed by class name. operator[] assignment replaces any earlier entry under the
// same key, so a factory stored under one of these names before this call is overwritten. Each key
// equals its class's kClassName, the name MTabLayout::Create<T> passes to CreateControl.
void RegisterBuiltinControls(std::map<std::string, ControlFactory>& table) {
    // The bases MListBase, MSliderBase and MItemControl get no entry; only the classes below do.
    table["MPicture"] = Factory<MPicture>();
    table["MText"] = Factory<MText>();
    table["MNotice"] = Factory<MNotice>();
    table["MButton"] = Factory<MButton>();
    table["MButton2"] = Factory<MButton2>();
    table["MButton3"] = Factory<MButton3>();
    table["CTextButton"] = Factory<CTextButton>();
    table["CImageButton"] = Factory<CImageButton>();
    table["CIconButton"] = Factory<CIconButton>();
    table["CHelpButton"] = Factory<CHelpButton>();
    table["CCheckButton"] = Factory<CCheckButton>();
    table["CRadioButton"] = Factory<CRadioButton>();
    table["CColorButton"] = Factory<CColorButton>();
    table["MComboBox"] = Factory<MComboBox>();
    table["MComboBox2"] = Factory<MComboBox2>();
    table["MEdit"] = Factory<MEdit>();
    table["NumberEdit"] = Factory<NumberEdit>();
    table["MTabCtrl"] = Factory<MTabCtrl>();
    table["MTabLayout"] = Factory<MTabLayout>();
    table["BatteryCtrl"] = Factory<BatteryCtrl>();
    table["CDeviceList"] = Factory<CDeviceList>();
    table["CDeviceState"] = Factory<CDeviceState>();
    table["DPIControl"] = Factory<DPIControl>();
    table["DPISlider"] = Factory<DPISlider>();
    table["LightSlider"] = Factory<LightSlider>();
    table["ReporteCtrl"] = Factory<ReporteCtrl>();
    table["MouseCtrl"] = Factory<MouseCtrl>();
    table["MouseKeyCtrl"] = Factory<MouseKeyCtrl>();
    table["MacroList"] = Factory<MacroList>();
    table["CRecordList"] = Factory<CRecordList>();
    table["DListBox"] = Factory<DListBox>();
    table["MPalette"] = Factory<MPalette>();
    table["CArea"] = Factory<CArea>();
    table["CRoundArea"] = Factory<CRoundArea>();
    table["MProgress"] = Factory<MProgress>();
    table["MProgress2"] = Factory<MProgress2>();
}

} // namespace DUI
