/*
 * Turns each control of the DPI group into a profile write and an outcome: every edit first stores
 * its key through StoreConfigInt, and only a stored edit gets task codes, the notice or the
 * indicator. ListStages builds the stage list that RefreshDpiGroup and ChangeStageCount return.
 * DpiGroupState carries the active stage between calls, so SelectStage and TypeStageValue show the
 * indicator only on a change of stage. SlideStage, ColourStage and ChangeStageCount leave the
 * state untouched.
 */
#include "performance/DpiStages.h"

#include <algorithm>
#include <string>

#include "link/DpiCodec.h"
#include "link/Tasks.h"
#include "performance/SettingEdits.h"
#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

// Builds a per-stage key; for example, stage 2 with "_rgb" gives "dpi_group2_rgb", one of the keys
// SettingRuleOf accepts for stages 0..5.
std::string StageKey(int stage, const char* suffix) {
    return "dpi_group" + std::to_string(stage) + suffix;
}

// Lists the first count stages of s, and a stored colour below zero takes the stage's fallback.
// For example, count 9 clamps to kProfileDpiStages, and index 7 then lies outside the list and
// selects stage 0. Since the count is at least 1, the selected stage always exists for the slider
// position.
DpiGroupView ListStages(const ProfileSettings& s, int count, int index) {
    DpiGroupView view;
    view.count = std::clamp(count, 1, kProfileDpiStages);
    for (int n = 0; n < view.count; ++n)
        view.stages.push_back(
            {s.dpi[n], s.dpiColour[n] >= 0 ? Colour(s.dpiColour[n]) : FallbackStageColour(n)});
    view.selected = index >= 0 && index < view.count ? index : 0;
    view.sliderPosition = SliderPosition(s.sensor, view.stages[view.selected].dpi);
    return view;
}

} // namespace

// A stage outside 0..kProfileDpiStages-1 gets 0, the value ColourStage treats as no colour.
Colour FallbackStageColour(int stage) {
    constexpr Colour kColours[kProfileDpiStages] = {0x0000FF, 0x00FF00, 0xFF0000,
                                                    0x00FFFF, 0xFF00FF, 0xFFFF00};
    return stage >= 0 && stage < kProfileDpiStages ? kColours[stage] : 0;
}

// Afterwards the state matches what the controls show, so selecting the shown active stage queues
// nothing.
DpiGroupView RefreshDpiGroup(DpiGroupState& state, const ProfileSettings& settings) {
    DpiGroupView view = ListStages(settings, settings.dpiCount, settings.dpiIndex);
    state.shownCount = view.count;
    state.active = view.selected;
    return view;
}

// Only dpi_index is stored here, and dpi only fills the returned DPI and slider position. A
// negative stage returns the default DpiEdit, whose stage of -1 tells the page nothing changes.
// The index is written even when the stage is already active; only the queueing is skipped.
DpiEdit SelectStage(DeviceDatabase& db, int profile, int sensor, DpiGroupState& state, int stage, int dpi) {
    DpiEdit e;
    if (stage < 0)
        return e;
    e.stage = stage;
    e.dpi = dpi;
    e.sliderPosition = SliderPosition(sensor, dpi);
    if (!StoreConfigInt(db, profile, "dpi_index", stage))
        return e; // not stored: nothing to send
    // Clicking the stage the mouse already uses writes nothing.
    if (stage != state.active) {
        state.active = stage;
        // Queue also sets the notice; the indicator shows the newly active stage's DPI.
        e.outcome = EditOutcome::Queue(kTaskSetDpiStages);
        e.outcome.indicatorDpi = dpi;
    }
    return e;
}

DpiEdit TypeStageValue(DeviceDatabase& db, int profile, int sensor, DpiGroupState& state, int stage,
                       std::string_view text) {
    DpiEdit e;
    if (stage < 0)
        return e;
    // The typed text is snapped to the sensor's step before storing, so the stored value and the
    // shown value are the same number.
    const int v = SnapDpi(sensor, DecimalValue(text));
    e.stage = stage;
    e.dpi = v;
    e.sliderPosition = SliderPosition(sensor, v);
    if (!StoreConfigInt(db, profile, StageKey(stage, "_value"), v))
        return e; // not stored: nothing to send
    // The task is queued whether or not the stage changes, but without Queue's notice; the notice
    // and indicator follow only on a change of stage below.
    e.outcome.tasks = {kTaskSetDpiStages};
    if (stage != state.active) {
        // A value typed into another stage also makes it the active one;
        // the one write above carries both.
        state.active = stage;
        e.outcome.notice = true;
        e.outcome.indicatorDpi = v;
    }
    return e;
}

DpiEdit SlideStage(DeviceDatabase& db, int profile, int sensor, int stage, int position, bool released) {
    DpiEdit e;
    if (stage < 0)
        return e;
    // The position is mapped to a DPI and back, so the returned slider position sits on the DPI
    // actually stored rather than on the raw drag position.
    const int d = SliderDpi(sensor, position);
    e.stage = stage;
    e.dpi = d;
    e.sliderPosition = SliderPosition(sensor, d);
    // Every move of a drag is stored, but only the release queues the write, with the notice and
    // no indicator.
    if (!StoreConfigInt(db, profile, StageKey(stage, "_value"), d))
        return e; // not stored: nothing to send
    if (released)
        e.outcome = EditOutcome::Queue(kTaskSetDpiStages);
    return e;
}

DpiEdit ColourStage(DeviceDatabase& db, int profile, int sensor, int stage, int dpi, Colour colour) {
    DpiEdit e;
    // A colour of 0 returns before anything is stored, so black can never be stored through this
    // path.
    if (stage < 0 || colour == 0)
        return e;
    e.stage = stage;
    e.dpi = dpi;
    e.colour = colour;
    e.sliderPosition = SliderPosition(sensor, dpi);
    if (!StoreConfigInt(db, profile, StageKey(stage, "_rgb"), colour))
        return e; // not stored: nothing to send
    e.outcome = EditOutcome::Queue(kTaskSetDpiColours);
    e.outcome.indicatorDpi = dpi;
    return e;
}

// The caller's sensor replaces the snapshot's for the slider position. When the stored index lies
// past the new last stage, it is moved onto that stage; for example, count 3 with index 4 stores
// index 2. The task is queued only when the count itself was stored.
StageCountEdit ChangeStageCount(DeviceDatabase& db, int profile, int sensor, int count) {
    StageCountEdit e;
    count = std::clamp(count, 1, kProfileDpiStages);
    const bool stored = StoreConfigInt(db, profile, "dpi_count", count);
    ProfileSettings s = ReadProfileSettings(db, profile, false);
    s.sensor = sensor;
    int index = s.dpiIndex;
    if (count - 1 < index) {
        index = count - 1;
        StoreConfigInt(db, profile, "dpi_index", index);
    }
    e.view = ListStages(s, count, index);
    if (stored)
        e.outcome = EditOutcome::Queue(kTaskSetDpiStages);
    return e;
}

} // namespace korvanel
