/*
 * Keeps each file type's name, extension, Mac type and creator, together with a flag that mirrors
 * whether the runtime has the type registered. Each setter deregisters the type first, and
 * Register or AsText registers it again with the new values. Initialize makes and registers one
 * object per row of kFileTypeTable. Release destroys the objects, and their destructors deregister
 * them. DescribeFileTypes reports whichever objects currently exist.
 */
#include "app/FileTypes.h"

#include <QJsonObject>
#include <iterator>

#include "macpc/FileTypeNames.h"
#include "runtime/FileTypes.h"

namespace zerl {

void FileType::SetName(std::string name) {
    // Deregister runs before the assignment because it passes mName to the runtime; after a
    // rename, the old name would otherwise stay registered.
    Deregister();
    mName = std::move(name);
}
void FileType::SetExtensions(std::string extension) {
    Deregister();
    mExtension = std::move(extension);
}
void FileType::SetMacType(std::string macType) {
    Deregister();
    mMacType = std::move(macType);
}
void FileType::SetMacCreator(std::string macCreator) {
    Deregister();
    mMacCreator = std::move(macCreator);
}

void FileType::Register() {
    if (mRegistered) return;
    rt::RegisterFileType(mName, mMacCreator, mMacType, mExtension);
    mRegistered = true;
}

void FileType::Deregister() {
    if (!mRegistered) return;
    rt::DeregisterFileType(mName);
    mRegistered = false;
}

std::string FileType::AsText() {
    Register();
    return mName;
}

namespace {
// Each row of the file type table with the variable that holds its object, in table order.
std::unique_ptr<FileType>* const kFileTypeVariables[] = {
    &FileTypes::pText,     &FileTypes::pSpecialAny,   &FileTypes::pSoundeditWAVE,
    &FileTypes::pSOUNZerl, &FileTypes::pSystem7SOUND, &FileTypes::pCC2PCSoundFile,
};
// Keeps the variable list and the table the same length, so that index i pairs table row i with
// its variable.
static_assert(std::size(kFileTypeVariables) == kFileTypeTable.size());
}  // namespace

void FileTypes::Initialize() {
    for (std::size_t i = 0; i < kFileTypeTable.size(); ++i) {
        const FileTypeDefinition& row = kFileTypeTable[i];
        *kFileTypeVariables[i] = std::make_unique<FileType>();
        FileType& type = **kFileTypeVariables[i];
        type.SetName(std::string(row.name));
        type.SetExtensions(std::string(row.extension));
        type.SetMacType(std::string(row.macType));
        type.SetMacCreator(std::string(row.macCreator));
        // AsText registers the type only after all four fields are set; calling it earlier would
        // be undone by the next setter's Deregister.
        type.AsText();
    }
}

void FileTypes::Release() {
    for (auto* variable : kFileTypeVariables) variable->reset();
}

QJsonArray DescribeFileTypes() {
    QJsonArray described;
    for (auto* variable : kFileTypeVariables) {
        const FileType* type = variable->get();
        // The variables are null before Initialize and after Release, and those are left out of
        // the array.
        if (!type) continue;
        QJsonObject entry;
        entry["name"] = QString::fromStdString(type->Name());
        entry["extension"] = QString::fromStdString(type->Extension());
        entry["macType"] = QString::fromStdString(type->MacType());
        entry["macCreator"] = QString::fromStdString(type->MacCreator());
        entry["registered"] = type->Registered();
        described.append(entry);
    }
    return described;
}

}  // namespace zerl
