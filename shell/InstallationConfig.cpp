#include "shell/InstallationConfig.h"

#include <cstdio>

#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "xml/XmlDocument.h"

namespace korvanel {

InstallationConfig ReadInstallationConfig(const std::string& path) {
    InstallationConfig config;
    XmlDocument doc;
    if (!doc.LoadFile(path)) {
        config.problem = XmlLoadProblem(doc, path);
        return config;
    }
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
    // The caption names the settings folder and the data folder: an empty
    // one, or one that could name a file elsewhere ("/", ".."), leaves the
    // built-in caption in force.
    if (doc.FindElement("software")) {
        if (std::string caption = doc.GetAttribute("caption"); IsSafeFileName(caption))
            config.caption = std::move(caption);
    }
    return config;
}

InstallationConfig ApplyInstallationConfig(const std::string& path) {
    InstallationConfig config = ReadInstallationConfig(path);
    if (!config.loaded)
        std::fprintf(stderr, "korvanel: %s; no mouse model is known\n", config.problem.c_str());
    if (config.defaultLanguage)
        SetCurrentLanguage(*config.defaultLanguage);
    if (config.caption)
        SetProductCaption(*config.caption);
    return config;
}

} // namespace korvanel
