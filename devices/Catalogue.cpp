/*
 * Reads the catalogue XML into a list of models and a flat list of their USB identities, with
 * firstConnection_ marking where each model's identities start, plus the software element's
 * version and links. The optional sink is cleared and given every identity as it is read. The
 * optional view is cleared and given each model and the title. All state is emptied at the start
 * of each Load, so one load never mixes with an earlier one.
 */
#include "devices/Catalogue.h"

#include "devices/SupportedModelSink.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "shell/Language.h"
#include "xml/XmlDocument.h"

namespace korvanel {

namespace {

// Text number of the caption in front of the version in the title.
constexpr int kVersionCaptionText = 17;

// vid and pid are narrowed to 16 bits, so only their low bits are kept, and the name passed is
// empty.
void Register(SupportedModelSink& sink, const SupportedDeviceEntry& e) {
    sink.AddSupportedModel(static_cast<uint16_t>(e.vid), static_cast<uint16_t>(e.pid), std::string(),
                           e.device_type, e.mode, e.dev_id);
}

// Reads `attribute` of the next sibling named `element`. A sibling placed
// before one found earlier is not seen, and then the target stays empty.
void ReadLink(XmlDocument& doc, const char* element, const char* attribute, std::string& target) {
    if (doc.FindElement(element))
        target = doc.GetAttribute(attribute);
}

} // namespace

// A separator is added only when the folder is non-empty and lacks one; an empty program folder
// gives a relative path starting with 'skins/'.
std::string DevicePictureFolder(const std::string& programFolder, const std::string& theme) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "skins/" + NativeSeparators(theme) + "device/";
}

void DeviceCatalogue::Clear() {
    models_.clear();
    connections_.clear();
    firstConnection_.clear();
    software_ = SoftwareInfo{};
    hasSoftware_ = false;
    problems_.clear();
    loadProblem_.clear();
}

bool DeviceCatalogue::Load(const std::string& configPath, const std::string& pictureFolder,
                           SupportedModelSink* sink, CatalogueView* view) {
    // Cleared first, so a false return leaves an empty catalogue with only loadProblem_ set.
    Clear();
    if (view)
        view->ClearList();
    if (sink)
        sink->ClearSupportedModels();

    XmlDocument doc;
    if (!doc.LoadFile(configPath)) {
        loadProblem_ = XmlLoadProblem(doc, configPath);
        return false;
    }
    // A file without a config root still loads, returning true with nothing in it.
    if (!doc.FindElement("config") || !doc.EnterElement())
        return true;

    if (doc.FindElement("device") && doc.EnterElement()) {
        while (doc.FindElement("mouse")) {
            SupportedDeviceEntry entry;
            entry.name = doc.GetAttribute("name");
            entry.device_type = DecimalValue(doc.GetAttribute("device_type"));
            entry.device_attr = doc.GetAttribute("device_attr");
            // An empty key is allowed and stays empty.
            if (!entry.device_attr.empty() && !IsSafeFileName(entry.device_attr)) {
                // The key names the model's database and description files;
                // one that could reach outside their folders is not used, so
                // the model has neither.
                problems_.push_back("model " + std::to_string(entry.device_type) + " (" + entry.name +
                                    "): the file key '" + entry.device_attr +
                                    "' is not a plain file name; the model cannot be used");
                entry.device_attr.clear();
            }
            // A missing image attribute leaves the picture folder alone as the path.
            entry.image = pictureFolder + doc.GetAttribute("image");
            models_.push_back(entry);
            // Recorded before the model's identities are added. A model with no mode elements gets
            // the same start as the next model, which gives it an empty range.
            firstConnection_.push_back(connections_.size());
            if (view)
                view->AddDevice(entry.name, entry.device_type, entry.image);

            // entry still holds the model's name, type, key and image, so each identity stored
            // below is a full copy of the model plus its identity fields.
            if (doc.EnterElement()) {
                while (doc.FindElement("mode")) {
                    // Every attribute is read again for each identity, so a
                    // missing one reads as empty rather than carrying over.
                    entry.mode = DecimalValue(doc.GetAttribute("value"));
                    entry.desc = doc.GetAttribute("desc");
                    entry.vid = HexValue(doc.GetAttribute("vid"));
                    entry.pid = HexValue(doc.GetAttribute("pid"));
                    entry.dev_id = doc.GetAttribute("dev_id");
                    entry.hid_interface = doc.GetAttribute("hid_interface");
                    connections_.push_back(entry);
                    if (sink)
                        Register(*sink, entry);
                }
                doc.LeaveElement();
            }
        }
        doc.LeaveElement();
    }

    if (doc.FindElement("software")) {
        hasSoftware_ = true;
        software_.version = doc.GetAttribute("version");
        if (view)
            view->SetTitleText(GetText(kVersionCaptionText) + ": v" + software_.version);
        if (doc.EnterElement()) {
            ReadLink(doc, "website", "url", software_.website);
            ReadLink(doc, "feedback", "url", software_.feedback);
            ReadLink(doc, "qa", "url", software_.qa);
            ReadLink(doc, "store", "url", software_.store);
            ReadLink(doc, "upgrade", "url", software_.upgrade);
            ReadLink(doc, "copyright", "info", software_.copyright);
            doc.LeaveElement();
        }
    }
    return true;
}

// Each model's range ends where the next one starts, and the last model's range ends at the end of
// the list. With firstConnection_ {0, 2, 2} and 5 connections, model 1 gets [2, 2) and model 2
// gets [2, 5); an index past the models gives an empty range at the end.
std::pair<size_t, size_t> DeviceCatalogue::ConnectionRange(size_t modelIndex) const {
    if (modelIndex >= models_.size())
        return {connections_.size(), connections_.size()};
    size_t last =
        modelIndex + 1 < firstConnection_.size() ? firstConnection_[modelIndex + 1] : connections_.size();
    return {firstConnection_[modelIndex], last};
}

const SupportedDeviceEntry* DeviceCatalogue::FindModel(int32_t deviceType) const {
    for (const auto& m : models_)
        if (m.device_type == deviceType)
            return &m;
    return nullptr;
}

// Clearing first means that repeated calls do not register identities twice.
void DeviceCatalogue::RegisterIdentities(SupportedModelSink& sink) const {
    sink.ClearSupportedModels();
    for (const auto& c : connections_)
        Register(sink, c);
}

} // namespace korvanel
