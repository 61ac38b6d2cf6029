// What the shell completion of korvanelctl offers for the word being typed.
// Pure logic: the values that depend on the installation or the database
// (model types, key codes, macro ids) come through CompletionSources, so the
// rules are tested without either.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace korvanel::cli {

struct CompletionSources {
    std::vector<std::string> commands; // the visible command names
    std::function<std::vector<std::string>()> modelTypes;
    std::function<std::vector<std::string>()> profileIds;
    std::function<std::vector<std::string>()> macroIds;
    std::function<std::vector<std::string>()> keyCodes;
    std::function<std::vector<std::string>()> configKeys;   // get
    std::function<std::vector<std::string>()> settableKeys; // set
};

// The line that asks the shell to complete a file name instead.
inline constexpr const char* kCompleteFiles = ":files";

// `words` are the command line after "korvanelctl"; the last one is the word
// being completed (empty right after a space). Returns the candidates that
// start with it, or a single kCompleteFiles where a file name goes.
std::vector<std::string> CompletionsFor(std::span<const std::string> words, const CompletionSources& sources);

} // namespace korvanel::cli
