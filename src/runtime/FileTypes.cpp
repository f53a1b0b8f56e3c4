/*
 * Keeps the registered file types in one process-wide list, where a name appears at most once
 * because registering first removes any entry of that name. Lookups scan the list in order. A
 * dialog filter is split on ';' and each name is looked up in turn, which is how both the type
 * list and the any-file test are found.
 */
#include "runtime/FileTypes.h"

#include <algorithm>

namespace rt {
namespace {
std::vector<RegisteredFileType>& Registry() {
    // A function-local static is made on first use, so registering from another static initialiser
    // finds the list ready.
    static std::vector<RegisteredFileType> types;
    return types;
}
}  // namespace

void RegisterFileType(std::string_view name, std::string_view macCreator, std::string_view macType,
                      std::string_view extension) {
    DeregisterFileType(name);
    Registry().push_back(
        {std::string(name), std::string(macCreator), std::string(macType), std::string(extension)});
}

void DeregisterFileType(std::string_view name) {
    auto& types = Registry();
    std::erase_if(types, [&](const RegisteredFileType& type) { return type.name == name; });
}

std::optional<RegisteredFileType> FindFileType(std::string_view name) {
    for (const auto& type : Registry()) {
        if (type.name == name) return type;
    }
    return std::nullopt;
}

MacCodes MacCodesOfFileType(std::string_view name) {
    if (const auto type = FindFileType(name)) return {type->macType, type->macCreator};
    return {"????", "????"};
}

std::vector<RegisteredFileType> FileTypesOfFilter(std::string_view filter) {
    std::vector<RegisteredFileType> types;
    while (!filter.empty()) {
        const auto split = filter.find(';');
        const std::string_view name = filter.substr(0, split);
        if (auto type = FindFileType(name)) types.push_back(*type);
        // "a;b" yields "a" and then "b"; after "a;" the rest is empty and the while condition ends
        // the loop.
        if (split == std::string_view::npos) break;
        filter.remove_prefix(split + 1);
    }
    return types;
}

bool FilterOffersEveryFile(std::string_view filter) {
    if (filter.empty()) return true;
    const auto types = FileTypesOfFilter(filter);
    return std::any_of(types.begin(), types.end(), [](const RegisteredFileType& type) {
        return type.macType == "????" && type.macCreator == "????";
    });
}

}  // namespace rt
