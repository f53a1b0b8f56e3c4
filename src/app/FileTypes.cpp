#include "app/FileTypes.h"

#include <QJsonObject>

#include "runtime/FileTypes.h"

namespace zerl {

void FileType::SetName(std::string name) {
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
struct FileTypeRow {
    std::unique_ptr<FileType>* variable;
    const char* name;
    const char* extension;
    const char* macType;
    const char* macCreator;
};

const FileTypeRow kFileTypeRows[] = {
    {&FileTypes::pText, "text", "", "TEXT", "R*ch"},
    {&FileTypes::pSpecialAny, "special/any", "", "????", "????"},
    {&FileTypes::pSoundeditWAVE, "soundedit/WAVE", ".wav", "WAVE", "Nqst"},
    {&FileTypes::pSOUNZerl, "SOUN/Zerl", "", "SOUN", "Zerl"},
    {&FileTypes::pSystem7SOUND, "system7SOUND", "", "sfil", "movr"},
    {&FileTypes::pCC2PCSoundFile, "CC2 PC-sound file", ".cc2", "????", "Zerl"},
};
}  // namespace

void FileTypes::Initialize() {
    for (const auto& row : kFileTypeRows) {
        *row.variable = std::make_unique<FileType>();
        FileType& type = **row.variable;
        type.SetName(row.name);
        type.SetExtensions(row.extension);
        type.SetMacType(row.macType);
        type.SetMacCreator(row.macCreator);
        type.AsText();
    }
}

void FileTypes::Release() {
    for (const auto& row : kFileTypeRows) row.variable->reset();
}

QJsonArray DescribeFileTypes() {
    QJsonArray described;
    for (const auto& row : kFileTypeRows) {
        const FileType* type = row.variable->get();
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
