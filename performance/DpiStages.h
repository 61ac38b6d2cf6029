// The DPI group of the performance page without widgets: which stages the
// stage control lists after a refresh, and what each of its controls stores
// and queues. Every edit is stored in the profile before the mouse is
// written; the page then shows the returned values and carries out the
// outcome.
//
//     DpiGroupState state;
//     DpiGroupView view = RefreshDpiGroup(state, settings);   // fill the controls
//     DpiEdit e = SelectStage(db, profile, sensor, state, 2, view.stages[2].dpi);
//     for (int task : e.outcome.tasks) queue.Push(task);
#pragma once

#include <string_view>
#include <vector>

#include "link/ProfileSnapshot.h"
#include "performance/ColourChannels.h"
#include "performance/EditOutcome.h"

namespace korvanel {

class DeviceDatabase;

// What the page keeps beside the store: the number of stages shown after
// the last rebuild, and the stage last made active (a change of it writes
// the mouse and shows the indicator).
struct DpiGroupState {
    int shownCount = 0;
    int active = -1;
};

struct DpiStageView {
    int dpi = 0;
    Colour colour = 0;
};

struct DpiGroupView {
    int count = 0;                    // the stage-count item to select (1..6)
    std::vector<DpiStageView> stages; // as many as the control lists
    int selected = 0;                 // the stage to select
    int sliderPosition = 0;           // for the selected stage
};

// The colour a stage shows when the profile holds none for it.
Colour FallbackStageColour(int stage);

// The stage list of a snapshot (count, values, colours and the active
// stage, 0 when the stored one lies beyond the list). Makes the rebuild's
// count and active stage the state's.
DpiGroupView RefreshDpiGroup(DpiGroupState& state, const ProfileSettings& settings);

struct DpiEdit {
    int stage = -1; // the stage the page selects; -1: nothing changes
    int dpi = 0;    // its DPI as shown (a typed value snapped)
    Colour colour = 0;
    int sliderPosition = 0;
    EditOutcome outcome;
};

// A stage was selected (clicked, or its edit got the focus). `dpi` is the
// stage's value as shown.
DpiEdit SelectStage(DeviceDatabase& db, int profile, int sensor, DpiGroupState& state, int stage, int dpi);
// A value was typed into the selected stage and editing ended.
DpiEdit TypeStageValue(DeviceDatabase& db, int profile, int sensor, DpiGroupState& state, int stage,
                       std::string_view text);
// The slider moved to `position` (its progress plus its mode value); the
// mouse is written only when the drag ended.
DpiEdit SlideStage(DeviceDatabase& db, int profile, int sensor, int stage, int position, bool released);
// The colour picker returned `colour` for the stage; 0 (cancel, or black)
// changes nothing.
DpiEdit ColourStage(DeviceDatabase& db, int profile, int sensor, int stage, int dpi, Colour colour);

// A new stage count: the stored stages listed again, the active stage moved
// onto the last one when it lies beyond. Leaves the state alone.
struct StageCountEdit {
    DpiGroupView view;
    EditOutcome outcome;
};
StageCountEdit ChangeStageCount(DeviceDatabase& db, int profile, int sensor, int count);

} // namespace korvanel
