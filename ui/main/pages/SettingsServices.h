// What the performance and lighting pages need of the window: the store and
// profile their edits go to, the worker's queue, the notices and the
// questions. The window wires them; a page test hands in its own.
#pragma once

#include <functional>
#include <string>

#include "link/MouseWindowPort.h"
#include "performance/ColourChannels.h"
#include "performance/EditOutcome.h"

namespace korvanel {

class DeviceDatabase;

struct SettingsServices {
    DeviceDatabase* db = nullptr;
    std::function<int()> profile;
    std::function<void(int)> queue;
    std::function<void()> saveNotice;                // shown when the model asks for it
    std::function<void(int)> dpiIndicator;           // shown when the model asks for it
    std::function<int(int text, int title)> confirm; // 1: go ahead, 2: the second button
    std::function<Colour(Colour)> pickColour;        // 0: nothing chosen
    std::function<MouseModelFacts()> model;

    bool Ready() const { return db && profile && profile() > 0; }
    // Queues the outcome's tasks and shows what it asks for.
    void CarryOut(const EditOutcome& outcome) const {
        for (int task : outcome.tasks)
            if (queue)
                queue(task);
        if (outcome.indicatorDpi && dpiIndicator)
            dpiIndicator(*outcome.indicatorDpi);
        if (outcome.notice && saveNotice)
            saveNotice();
    }
};

} // namespace korvanel
