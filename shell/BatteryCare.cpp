#include "shell/BatteryCare.h"

#include <vector>

namespace korvanel {

namespace {

// Fills each %s with the next of `texts` and the first %d with `number`, turns %%
// into %; any other sequence, and a specifier without its argument, stays as
// it stands. Done by hand rather than with printf: a translated text is data,
// and a stray specifier in it must not read arguments that are not there.
std::string Substitute(const std::string& format, const std::vector<std::string>& texts, const int* number) {
    size_t nextText = 0;
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char next = format[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next == 's' && nextText < texts.size()) {
            out += texts[nextText++];
            ++i;
        } else if (next == 'd' && number) {
            out += std::to_string(*number);
            number = nullptr; // one number, as one argument would be
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool BatteryLow(int level) {
    return level > 0 && level <= kBatteryLowLevel;
}

bool BatteryWatch::Update(int level, bool charging, const std::string& model, const std::string& title,
                          const std::string& bodyFormat) {
    if (level <= 0)
        return false; // no battery information in this report
    if (charging || level > kBatteryLowLevel) {
        warned_ = false;
        return false;
    }
    if (warned_ || level > kBatteryWarnLevel || !notifier_)
        return false;
    // Counted as warned even when the service is missing: the indicator's
    // colour still says it, and retrying at every report would be noise.
    warned_ = true;
    return notifier_->Notify(title, FormatText(bodyFormat, model, level));
}

std::string ComposeTrayTip(const std::string& product, const std::string& model, int level, bool charging,
                           const TrayTipTexts& texts) {
    std::string tip = product;
    if (model.empty()) {
        if (!texts.notConnected.empty())
            tip += "\n" + texts.notConnected;
        return tip;
    }
    tip += "\n" + model;
    if (level > 0) {
        tip += "\n" + FormatNumber(texts.batteryFormat, level);
        if (charging && !texts.charging.empty())
            tip += " (" + texts.charging + ")";
    }
    return tip;
}

std::string FormatText(const std::string& format, const std::string& text, int number) {
    return Substitute(format, {text}, &number);
}

std::string FormatNumber(const std::string& format, int number) {
    return Substitute(format, {}, &number);
}

std::string FormatTexts(const std::string& format, const std::vector<std::string>& texts) {
    return Substitute(format, texts, nullptr);
}

} // namespace korvanel
