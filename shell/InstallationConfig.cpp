#include "shell/InstallationConfig.h"

#include "platform/NumberText.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "xml/XmlDocument.h"

namespace korvanel {

InstallationConfig ReadInstallationConfig(const std::string& path) {
    InstallationConfig config;
    XmlDocument doc;
    if (!doc.LoadFile(path))
        return config;
    config.loaded = true;
    if (!doc.FindElement("config") || !doc.EnterElement())
        return config;
    if (doc.FindElement("language.info")) {
        config.defaultLanguage = DecimalValue(doc.GetAttribute("default_lan"));
        doc.EnterElement();
        while (doc.FindElement("lan"))
            config.offeredLanguages.push_back(DecimalValue(doc.GetAttribute("value")));
        doc.LeaveElement();
    }
    // Looked up after `language.info`, so `software` must follow it.
    // An empty caption would name the settings key and the data folder with
    // nothing; the built-in caption stays in force then.
    if (doc.FindElement("software")) {
        if (std::string caption = doc.GetAttribute("caption"); !caption.empty())
            config.caption = std::move(caption);
    }
    return config;
}

InstallationConfig ApplyInstallationConfig(const std::string& path) {
    InstallationConfig config = ReadInstallationConfig(path);
    if (config.defaultLanguage)
        SetCurrentLanguage(*config.defaultLanguage);
    if (config.caption)
        SetProductCaption(*config.caption);
    return config;
}

} // namespace korvanel
