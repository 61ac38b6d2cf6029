// The catalogue of supported models, read from config.xml beside the
// executable: the model list, the list of USB identities ("connections"), the
// version text and web links of the product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvanel {

class SupportedModelSink;

// One model, or one USB identity of a model.
struct SupportedDeviceEntry {
    std::string name;        // display name of the model
    int32_t device_type = 0; // the model's number, the key that selects it everywhere
    std::string device_attr; // stem of its description file and of its database file
    std::string image;       // full path of its picture
    int32_t mode = 0;        // 0 wired USB, anything else through the 2.4G receiver
    int32_t vid = 0;
    int32_t pid = 0;
    std::string dev_id;        // tells apart models sharing one receiver identity
    std::string desc;          // kept, nothing depends on it
    std::string hid_interface; // kept, nothing depends on it
};

// The `software` element: version text and links, empty when absent.
struct SoftwareInfo {
    std::string version;
    std::string website;
    std::string feedback;
    std::string qa;
    std::string store;
    std::string upgrade;
    std::string copyright;
};

// The window side of a catalogue load: the model picker and the title text.
class CatalogueView {
public:
    virtual ~CatalogueView() = default;
    virtual void ClearList() = 0;
    virtual void AddDevice(const std::string& name, int deviceType, const std::string& picture) = 0;
    virtual void SetTitleText(const std::string& text) = 0;
};

// The device picture folder: program folder + "skins/" + theme + "device/".
// The theme name is appended as given (it carries its own separator).
std::string DevicePictureFolder(const std::string& programFolder, const std::string& theme);

class DeviceCatalogue {
public:
    // Empties both lists and the picker, clears the sink's identities, then
    // reads `configPath`. `pictureFolder` is prefixed to every `image`.
    // Returns false when the file is missing or not well-formed: nothing is
    // known then, and neither title nor links are set. The sink and the view
    // may be null.
    bool Load(const std::string& configPath, const std::string& pictureFolder, SupportedModelSink* sink,
              CatalogueView* view);

    const std::vector<SupportedDeviceEntry>& Models() const { return models_; }
    const std::vector<SupportedDeviceEntry>& Connections() const { return connections_; }
    const SoftwareInfo& Software() const { return software_; }
    // True when `software` was found (after `device`).
    bool HasSoftware() const { return hasSoftware_; }
    // One line per entry of the file that was refused (a model's file key
    // that is no plain file name: that model keeps an empty key).
    const std::vector<std::string>& Problems() const { return problems_; }
    // Why the last Load returned false, as one line naming the file.
    const std::string& LoadProblem() const { return loadProblem_; }

    // The connection entries of model `modelIndex`, as [first, last) indexes
    // into Connections().
    std::pair<size_t, size_t> ConnectionRange(size_t modelIndex) const;

    // The first model in file order with this device type, or null.
    const SupportedDeviceEntry* FindModel(int32_t deviceType) const;

    // Re-registers every connection with a sink, as each enumeration of the
    // device link does.
    void RegisterIdentities(SupportedModelSink& sink) const;

private:
    void Clear();

    std::vector<SupportedDeviceEntry> models_;
    std::vector<SupportedDeviceEntry> connections_;
    std::vector<size_t> firstConnection_; // per model: index of its first connection
    SoftwareInfo software_;
    bool hasSoftware_ = false;
    std::vector<std::string> problems_;
    std::string loadProblem_;
};

} // namespace korvanel
