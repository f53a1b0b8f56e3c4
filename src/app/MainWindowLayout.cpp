/*
 * Describes the main window as a flat list of control records. Small helpers fill in the kind,
 * page, position, size and text with per-kind defaults, and MainWindowControls strings the records
 * together for the four pages of the tab panel. The pop-up rows come from DefaultSoundNames,
 * numbered from 000. The About page's logo is loaded once and kept in a file-local pointer until
 * ReleaseLogoPicture frees it.
 */
#include "app/MainWindowLayout.h"

#include <QPixmap>
#include <memory>
#include <string>

#include "app/DefaultSoundNames.h"
#include "macpc/PcSoundFile.h"
#include "runtime/Text.h"
#include "runtime/gui/Runtime.h"

// The pictures are compiled into this library; Qt needs to be told so once.
static void InitPictureResources() {
    // Kept at global scope, outside namespace zerl, because the macro declares the resource
    // initializer as a global function.
    Q_INIT_RESOURCE(resources);
}

namespace zerl {
namespace {

using rt::ControlKind;
using rt::ControlRecord;

// Every helper below starts here. Static text gets a text size of 10 and every other kind 12, and
// callers may overwrite the size afterwards.
ControlRecord Record(const char* name, ControlKind kind, int tab, int left, int top, int width,
                     int height, std::string text = {}) {
    return rt::MakeControlRecord(name, kind, tab, left, top, width, height, text,
                                 kind == ControlKind::StaticText ? 10 : 12);
}

ControlRecord Button(const char* name, int tab, int left, int top, int width, int height,
                     const char* caption, int textSize = 12) {
    ControlRecord record =
        Record(name, ControlKind::PushButton, tab, left, top, width, height, caption);
    // Buttons take the caller's size instead of the kind default, so the small CC1 buttons can
    // pass 9.
    record.textSize = textSize;
    return record;
}

ControlRecord Label(const char* name, int tab, int left, int top, int width, int height,
                    std::string text, bool multiline = true) {
    ControlRecord record =
        Record(name, ControlKind::StaticText, tab, left, top, width, height, std::move(text));
    // Multiline defaults to true; short captions such as "or ..." and the empty status line pass
    // false.
    record.multiline = multiline;
    return record;
}

ControlRecord Progress(const char* name, int tab, int left, int top, int width, int height) {
    ControlRecord record = Record(name, ControlKind::ProgressBar, tab, left, top, width, height);
    // A progress bar starts invisible, at 0 on a scale of 0 to 100.
    record.visible = false;
    record.value = 0;
    record.maximum = 100;
    return record;
}

ControlRecord List(const char* name, int tab, int left, int top, int width, int height,
                   std::vector<std::string> headings, int textSize) {
    ControlRecord record = Record(name, ControlKind::Listbox, tab, left, top, width, height);
    // With no headings, the list still gets one column and no heading row. Otherwise there is one
    // column per heading: four for ListBoxMac and eleven for ListBoxPC.
    record.columnCount = static_cast<int>(headings.empty() ? 1 : headings.size());
    record.hasHeading = !headings.empty();
    // The headings travel in items, the same field that carries the tab captions and the pop-up
    // rows.
    record.items = std::move(headings);
    record.textSize = textSize;
    return record;
}

ControlRecord Line(const char* name, int tab, int left, int top, int width, int height) {
    return Record(name, ControlKind::Separator, tab, left, top, width, height);
}

std::vector<std::string> PopupRows() {
    std::vector<std::string> rows;
    const auto& names = DefaultSoundNames();
    rows.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        // One row per name, in entry order, so a row's index equals its entry number. For example,
        // k = 7 formats as "007" and gives "007 - Background - bird".
        rows.push_back(rt::Format(static_cast<double>(k), "000") + " - " + std::string(names[k]));
    }
    return rows;
}

// A layout record names the page its control stands on from 1 (0: on no page).
constexpr int PageOf(std::int32_t tab) {
    // Tab index 0 becomes page 1, because page 0 is reserved for a control that stands on no page.
    return tab + 1;
}
constexpr int kAbout = PageOf(kAboutTab);
constexpr int kMacTab = PageOf(kMacSoundFileTab);
constexpr int kPcTab = PageOf(kPcSoundFileTab);
constexpr int kProtocolTab = PageOf(kErrorProtocolTab);

// Owns the logo from the first call of MyZerl301Icon129 until ReleaseLogoPicture; it is empty
// before and after.
std::unique_ptr<QPixmap> permapic;

}  // namespace

const QPixmap& MyZerl301Icon129() {
    InitPictureResources();
    // Read from the program's resources once per run, however often the window is made.
    if (!permapic) permapic = std::make_unique<QPixmap>(rt::GetAppPicture(kLogoPictureId));
    // The reference stays valid only until ReleaseLogoPicture.
    return *permapic;
}

void ReleaseLogoPicture() {
    // After this, the next call of MyZerl301Icon129 reads the picture again.
    permapic.reset();
}

std::vector<ControlRecord> MainWindowControls() {
    std::vector<ControlRecord> controls;
    // 42 is exactly the number of records pushed below, so the vector never grows while it is
    // being filled.
    controls.reserve(42);

    // The tab panel itself stands on page 0, that is, on no page. Its items are the four page
    // captions in tab order, matching the page numbers above.
    ControlRecord tabs = Record("TabPanelMain", ControlKind::TabPanel, 0, 10, 6, 400, 574);
    tabs.items = {"About", "Mac sound file", "PC sound file", "Error protocol"};
    controls.push_back(tabs);
    controls.push_back(Button("PushButtonTranslate", kMacTab, 310, 52, 80, 20, "Translate"));
    controls.push_back(Label("StaticText1", kMacTab, 45, 42, 270, 50,
                             "First: search 'CC Sounds'-file and translate it into a "
                             "resource-fork-file (divided into 2 files due to filesize limit of "
                             "16MB):"));
    controls.push_back(Line("Separator1", kMacTab, 45, 125, 346, 4));
    ControlRecord pairFiles =
        Label("StaticText2", kMacTab, 45, 141, 269, 35,
              "Second: re-open both resource-fork-files to listen to their sounds:");
    // "Open..." appends the paths of the pair below the text, as many as the user opens.
    pairFiles.scrolls = true;
    controls.push_back(pairFiles);
    controls.push_back(Label("StaticText3", kMacTab, 44, 182, 144, 33,
                             "select number of entry (counted from 0 to 322)..."));
    // The edit field gets no text, so it starts empty; the label beside it asks for a number from
    // 0 to 322.
    ControlRecord entryNumber =
        Record("EditFieldMacEntryNumber", ControlKind::EditField, kMacTab, 218, 187, 80, 22);
    controls.push_back(entryNumber);
    controls.push_back(Button("PushButtonPlay", kMacTab, 310, 189, 80, 20, "Play"));
    controls.push_back(Button("PushButtonOpen", kMacTab, 310, 136, 80, 20, "Open..."));
    controls.push_back(Progress("ProgressBar1", kMacTab, 44, 86, 345, 12));
    controls.push_back(Label("StaticText4", kMacTab, 44, 104, 340, 20, "", false));
    controls.push_back(List("ListBoxMac", kMacTab, 35, 336, 350, 225,
                            {"Entry #", "Snd-Name", "Offset", "Size in bytes"}, 9));
    ControlRecord popup =
        Record("PopupMenuPlay", ControlKind::PopupMenu, kMacTab, 218, 222, 161, 20);
    // One numbered row per entry, so the index of the chosen row is the entry number.
    popup.items = PopupRows();
    controls.push_back(popup);
    controls.push_back(
        Button("PushButtonBuild", kMacTab, 214, 280, 175, 20, "Create new 'CC Sounds'..."));
    controls.push_back(
        Button("PushButtonImport", kMacTab, 214, 248, 175, 20, "Import Sys7-sound..."));
    controls.push_back(Label("StaticText5", kMacTab, 44, 249, 166, 59,
                             "Import new sounds in System-7-sound file format and build a new file "
                             "'CC Sounds' with the modified datas:"));
    controls.push_back(Label("StaticText6", kMacTab, 45, 216, 144, 33,
                             "or select via popup-menu to play a sound..."));
    controls.push_back(Button("PushButtonCC1Open", kMacTab, 310, 164, 80, 16, "Open CC1...", 9));
    controls.push_back(Button("PushButtonCC1Create", kMacTab, 215, 310, 175, 16,
                              "Create CC1 'CC Sounds' CC2-like...", 9));

    ControlRecord logo = Record("CanvasLogo", ControlKind::Canvas, kAbout, 36, 58, 128, 128);
    // The logo picture is loaded at the latest here, the first time the layout is built.
    logo.backdrop = MyZerl301Icon129();
    controls.push_back(logo);
    // The lines of this text are separated by CR characters, as in the other multi-line captions.
    controls.push_back(Label("StaticTextBase", kAbout, 61, 198, 330, 180,
                             "- converts CC2's PC sound file to MAC sound file and back,\r"
                             "- PC sound file unpack to/repack from WAVE-soundfiles\r"
                             "   (WAVEs for all versions of CC2 .. CC5),\r"
                             "- PC sound file unpack to MAC System-7-sound files,\r"
                             "- MAC sound file unpack to/repack from resource fork format,\r"
                             "- plays these MAC sounds ,\r"
                             "- imports new sounds in System-7-sound file format."));
    ControlRecord headline = Label("StaticTextHeadline", kAbout, 125, 51, 266, 82,
                                   "MyZerl v3.02\r\ra CloseCombat2 sound editing tool");
    // The headline overrides the label defaults: bold, size 12 instead of 10, and its own
    // alignment value.
    headline.bold = true;
    headline.textSize = 12;
    headline.textAlign = 1;
    controls.push_back(headline);

    controls.push_back(Label("StaticText7", kPcTab, 42, 231, 197, 60,
                             "search PC sound file 'sounds.cc2' or any other CC3/CC4/CC5 sound "
                             "file (*.sfx) to be splitted in its WAVE-components:"));
    controls.push_back(
        Button("PushButtonExtractAsWave", kPcTab, 244, 227, 145, 20, "Extract as WAVEs"));
    controls.push_back(Progress("ProgressBar2", kPcTab, 42, 550, 340, 12));
    ControlRecord pcList =
        List("ListBoxPC", kPcTab, 35, 320, 350, 150,
             {"Entry#", "Snd-Name", "Offset", "Length", "Channels#1", "Channels#2", "Rate#1",
              "Rate#2", "Channels#3", "Bit-Sampling", "unknown7"},
             9);
    // One width per heading, eleven in all. Their sum, 1020, far exceeds the list's width of 350,
    // hence the horizontal scroll bar.
    pcList.columnWidths = {60, 100, 100, 140, 80, 80, 100, 100, 80, 80, 100};
    pcList.horizontalScrollBar = true;
    controls.push_back(pcList);
    controls.push_back(Label("StaticText8", kPcTab, 44, 292, 162, 20, "the header found:", false));
    controls.push_back(Label("StaticTextPCreport", kPcTab, 42, 480, 340, 50, ""));
    controls.push_back(Label("StaticText10", kPcTab, 42, 48, 181, 60,
                             "convert entire PC sound file 'sounds.cc2' to Mac sound file 'CC "
                             "sounds':"));
    controls.push_back(Button("PushButtonPCtoMAC", kPcTab, 244, 48, 145, 20, "Convert PC to MAC"));
    controls.push_back(Label("StaticText11", kPcTab, 42, 121, 100, 20, "or ...", false));
    controls.push_back(Line("Separator2", kPcTab, 79, 126, 288, 10));
    controls.push_back(Label("StaticTextPCWasWritten", kPcTab, 49, 104, 350, 22, ""));
    controls.push_back(Label("StaticText13", kPcTab, 42, 201, 100, 20, "or ...", false));
    controls.push_back(Line("Separator3", kPcTab, 79, 206, 288, 10));
    controls.push_back(Label("StaticText14", kPcTab, 42, 151, 199, 43,
                             "search PC sound file 'sounds.cc2' to be splitted in MAC-like "
                             "System-7 sound-files:"));
    controls.push_back(
        Button("PushButtonExtractAsMACsnd", kPcTab, 244, 167, 145, 20, "Extract as MAC-snd"));
    controls.push_back(
        Button("PushButtonRepackFromWave", kPcTab, 244, 257, 145, 20, "Repack from WAVEs"));
    controls.push_back(Button("PushButtonMacToPC", kPcTab, 244, 78, 145, 20, "Convert MAC to PC"));
    controls.push_back(
        Button("PushButtonPlayWave", kPcTab, 244, 285, 145, 20, "Play WAVE file..."));

    // The protocol list has no headings, so List gives it a single column without a heading row.
    ControlRecord protocol = List("ListBoxProtocol", kProtocolTab, 20, 42, 380, 528, {}, 10);
    protocol.horizontalScrollBar = true;
    controls.push_back(protocol);
    // Pushed after the protocol list although it stands on the About page, because the records are
    // not grouped by page.
    controls.push_back(Label("StaticTextGeneralHint", kAbout, 61, 386, 313, 154,
                             "Editing MAC-resource-fork-files is only possible in MacOS-X 10.6.8 "
                             "or older (and requires Rosetta-environment for non-PPC-systems). It "
                             "is therefore also not possible to edit MAC-resource-fork-files on "
                             "PCs.\r\rCC2's MAC-sound file is not a MAC-resource-fork-file, "
                             "although it is organized internally like such a file."));
    // Returned by value; each call builds the records afresh from the sound names and the cached
    // logo.
    return controls;
}

}  // namespace zerl
