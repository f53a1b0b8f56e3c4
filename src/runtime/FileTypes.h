#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The file types the program registers: a name that dialogs and file creation refer to, the
// Mac type and creator that new files get, and an extension (empty for none).
struct RegisteredFileType {
    std::string name;
    std::string macCreator;
    std::string macType;
    std::string extension;
};

void RegisterFileType(std::string_view name, std::string_view macCreator, std::string_view macType,
                      std::string_view extension);
void DeregisterFileType(std::string_view name);
std::optional<RegisteredFileType> FindFileType(std::string_view name);

// The Mac type and creator that a new file or resource fork of the named type gets: those of the
// registered type, or "????" (any) for both when no type of that name is registered.
struct MacCodes {
    std::string type;
    std::string creator;
};
MacCodes MacCodesOfFileType(std::string_view name);

// The types a dialog filter names ("soundedit/WAVE;special/any"); unknown names are skipped.
std::vector<RegisteredFileType> FileTypesOfFilter(std::string_view filter);
// True when the filter lets the user choose any file: empty, or naming a type whose type and
// creator are both "????".
bool FilterOffersEveryFile(std::string_view filter);

}  // namespace rt
