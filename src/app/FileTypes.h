#pragma once

#include <QJsonArray>
#include <memory>
#include <string>

namespace zerl {

// A file type of the program: its name serves as a dialog filter and as the type of new
// files. It is registered with the runtime while it lives.
class FileType {
  public:
    ~FileType() { Deregister(); }
    void SetName(std::string name);
    void SetExtensions(std::string extension);
    void SetMacType(std::string macType);
    void SetMacCreator(std::string macCreator);
    void Register();
    void Deregister();
    // Registers the type and gives its name.
    std::string AsText();

    const std::string& Name() const { return mName; }
    const std::string& Extension() const { return mExtension; }
    const std::string& MacType() const { return mMacType; }
    const std::string& MacCreator() const { return mMacCreator; }
    bool Registered() const { return mRegistered; }

  private:
    // The type record's own field names, as the program has always called them.
    std::string mName;
    std::string mMacCreator;
    std::string mMacType;
    std::string mExtension;
    bool mRegistered = false;
};

// The six types, created and registered at start-up, released at the end.
struct FileTypes {
    static inline std::unique_ptr<FileType> pText;
    static inline std::unique_ptr<FileType> pSpecialAny;
    static inline std::unique_ptr<FileType> pSoundeditWAVE;
    static inline std::unique_ptr<FileType> pSOUNZerl;
    static inline std::unique_ptr<FileType> pSystem7SOUND;
    static inline std::unique_ptr<FileType> pCC2PCSoundFile;

    static void Initialize();
    static void Release();
};

QJsonArray DescribeFileTypes();

}  // namespace zerl
