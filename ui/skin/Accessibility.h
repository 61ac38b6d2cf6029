// What assistive technology (a screen reader over AT-SPI) sees of the skin's
// controls. The controls draw themselves, so without this they would show as
// nameless rectangles; each now says what it is (button, check box, radio
// button, slider, list, tab list...), what it is called, its value and state,
// and offers the actions a user's click or key has.
#pragma once

#include <string>

class QWidget;
class QAccessibleInterface;

namespace DUI {

class MControl;

// The interface of a control's painted widget (called by the factory the
// control widgets install).
QAccessibleInterface* MakeControlAccessible(QWidget* widget, MControl* control);

// The text of the label that names a control without a text of its own: the
// nearest shown text control just left of it on its row, or just above it.
std::string LabelBeside(const MControl* control);

} // namespace DUI
