// The four profiles of a model's database: creating them on the first read of
// a mouse, choosing the active one and showing its name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvanel {

class DeviceDatabase;

// The main window's profile button.
class ProfileButtonView {
public:
    virtual ~ProfileButtonView() = default;
    virtual void SetProfileButtonText(const std::string& text) = 0;
};

// The language text of the word profiles are named with ("Profile").
inline constexpr int kProfileWordText = 61;

// Default names begin with the profile word of the language that was current
// when the profile was created. They are shown with the current language's
// word (text 61) in its place.
std::string DisplayName(std::string_view storedName, std::string_view profileWord);
// The chooser's list recognises only the English and Chinese words.
std::string ChooserDisplayName(std::string_view storedName, std::string_view profileWord);

class ProfileModel {
public:
    struct Dependencies {
        DeviceDatabase* db = nullptr;
        // Language text lookup (text 61 is the profile word).
        std::function<std::string(int)> text;
        // Writes the selected model's full defaults into a profile.
        std::function<void(int profile)> applyModelDefaults;
        ProfileButtonView* button = nullptr; // may be null
    };

    explicit ProfileModel(Dependencies deps);

    // Creates the four profiles when the table is empty (or the missing
    // ones when it holds fewer), all in one transaction, makes the active
    // one current (falling back to the first profile) and shows its name.
    // Returns the current profile id, 0 when there is none or the profiles
    // could not be read or created (nothing is created then).
    int LoadProfiles();
    void ShowProfileName();

    int CurrentProfile() const { return current_; }
    void SetCurrentProfile(int id) { current_ = id; }

private:
    bool CreateMissingProfiles();

    Dependencies deps_;
    int current_ = 0;
};

} // namespace korvanel
