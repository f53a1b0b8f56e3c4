#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/OperationHelpers.h"
#include "macpc/PcSoundFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"
#include "runtime/gui/Controls.h"
#include "runtime/gui/Window.h"

namespace zerl {

// What asking for and listing a PC sound file hands its caller.
struct PcSoundFileListing {
    // The file as read (ReadPcSoundSet); its count is 0 when no file was read.
    PcSoundSet set;
    // The input, open. Empty when no file was read (cancelled, missing, unreadable or empty,
    // or the system failed a read: the user was told) and after a stop; the caller then ends.
    std::unique_ptr<rt::BinaryStream> stream;
    // The count is above kPcEntryCapacity: the user was told and the input is closed, but
    // the caller's closing line shows the count.
    bool stopped = false;
    std::optional<rt::FolderItem> file;  // the file chosen, once it was opened

    std::int32_t EntryCount() const { return set.EntryCount(); }
};

// What both exports of a PC sound file start from.
struct PcSoundFileExport {
    PcSoundFileListing listing;          // a whole set: every entry's samples can be read
    rt::FolderItem folder;               // the folder chosen
    std::string folderPath;              // its path, ending with "/"
    std::vector<OperationFile> targets;  // the file of each entry, in the folder
};

// The main window: four tabs ("About", "Mac sound file", "PC sound file", "Error
// protocol") and the 42 controls of its layout. The operations are its methods; each folder
// of operations defines the ones that belong to it.
class ZerlMainWindow : public rt::Window {
  public:
    ZerlMainWindow();

    // The open main window, or a new one when none is open.
    static ZerlMainWindow* Instance();

    // Controls by name.
    template <class T>
    T* Find(std::string_view name) const {
        return Control<T>(name);
    }
    rt::TabPanel* TabPanelMain() const { return Find<rt::TabPanel>("TabPanelMain"); }

    // Handlers of the "PC sound file" tab (src/macpc, src/app).
    void PushButtonPCtoMAC_Action();
    void PushButtonMacToPC_Action();
    void PushButtonPlayWave_Action();

    // Handlers of the "Mac sound file" tab (src/forkpair).
    void PushButtonTranslate_Action();
    void PushButtonPlay_Action();
    void PushButtonOpen_Action();
    void PopupMenuPlay_Change();
    void PushButtonBuild_Action();
    void PushButtonImport_Action();
    void PushButtonCC1Open_Action();
    void PushButtonCC1Create_Action();

    // Handlers of the WAVE export and repack (src/wave).
    void PushButtonExtractAsWave_Action();
    void PushButtonRepackFromWave_Action();

    // Handler of the System 7 sound export (src/sys7).
    void PushButtonExtractAsMACsnd_Action();

    // Menu handlers and window events.
    void AddMenuHandlers() override;
    bool MenuImportIndex_Action();
    bool EditCopy_Action();
    void Event_Open();
    void Event_Close();
    void Event_Resized();
    void Event_EnableMenuItems();

    // Operations of the "PC sound file" tab.
    std::int32_t ConvertMac2PC();
    std::int32_t ConvertPC2Mac();
    // Asks for a PC sound file, reads it and lists its records in ListBoxPC.
    PcSoundFileListing ListPCsoundfile();
    // The start of an export of a PC sound file into a folder: the file listed
    // (ListPCsoundfile) and refused when it cannot supply every entry whole, the folder asked
    // for, and each entry's file named in it by fileName (with its fork's sidecar when fork is
    // set), none of which may be the input. Nothing when the user cancelled or the export was
    // refused (the user was told).
    std::optional<PcSoundFileExport> StartPcSoundFileExport(
        std::string_view folderTitle, std::string_view folderPrompt,
        const std::function<std::string(std::int32_t entry)>& fileName, bool fork);
    // Appends the row of one PC sound entry to ListBoxPC.
    void AddPCsoundRow(std::int32_t entryNumber, const PcEntry& entry);

    // Operations of the "Mac sound file" tab (src/forkpair).
    std::int32_t TranslateCC2SoundToResource();
    std::int32_t TranslateResourceForksToCC2Sound(const std::shared_ptr<rt::ResourceFork>& fork1,
                                                  const std::shared_ptr<rt::ResourceFork>& fork2);
    std::int32_t TranslateResourceForksToCC1Sound(const std::shared_ptr<rt::ResourceFork>& fork);
    // Appends the row of one Mac sound entry to ListBoxMac.
    void AddMacSoundRow(std::int32_t entry, std::int32_t offset, std::int32_t size);
    // ProgressBar1 and StaticText4 while entry `entry` of `count` is written.
    void ShowMacEntryProgress(std::int32_t entry, std::int32_t count, std::int32_t size);
    // Plays entry n of the open fork pair: "Play" gives n as typed, the pop-up its row.
    void PlayPairEntry(double n);

    // Operations of the WAVE export and repack (src/wave).
    void ExtractPCsoundfileToWaves();
    void RepackPCsoundfileFromWaves();

    // Operation of the System 7 sound export (src/sys7).
    void ExtractPCsoundfileToSys7sound(bool swapSampleBytes);

    // The error protocol: one row per text, at the end.
    void MakeProtocol(std::string_view text);

    // How an operation tells its button's handler that it failed. Handlers whose operation
    // ends with a closing line ("323 entries written to PC file.") run it through
    // RunWithClosingLine:
    //     RunWithClosingLine("StaticTextPCWasWritten",
    //                        [this] { return rt::Str(ConvertMac2PC()) + " entries written ..."; });
    // The lambda runs the operation and gives the closing line; the line goes to the text
    // control and the protocol. An operation that fails (it refuses its input, the output
    // cannot be created or a write fails, the output would replace the input) calls
    // ReportFailure (app/OperationHelpers.h): a message box, the protocol line, and the text
    // noted for the handler, which then shows that text in the control instead and adds no
    // closing line, so that nothing claims entries were written. A cancelled dialog reports no
    // failure, and the closing line stands.
    void RunWithClosingLine(std::string_view textControl,
                            const std::function<std::string()>& operation);
    // Notes that the running operation failed; the first text noted is the one shown.
    void NoteOperationFailure(const std::string& text);

  protected:
    void Layout() override;
    void CreateControls() override;
    void OnOpen() override { Event_Open(); }
    void OnClose() override { Event_Close(); }
    void OnResized() override { Event_Resized(); }
    void OnEnableMenuItems() override { Event_EnableMenuItems(); }

  private:
    void AddLayoutControls();
    void BindControlEvents();

    std::optional<std::string> operationFailure_;  // see RunWithClosingLine
};

}  // namespace zerl
