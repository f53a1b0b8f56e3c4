// The application shell in scripted runs: start-up state, menus, resizing, closing and About,
// the sound index file and the clipboard.
#include <gtest/gtest.h>

#include <fstream>

#include "BoundedChild.h"
#include "GuardedPipe.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A value that is not a string reads as an empty string.
std::string Str(const QJsonValue& value) {
    return value.toString().toStdString();
}

// Returns the first item with that name across all menus, or an empty object when there is none;
// the empty object's "enabled" then reads false.
QJsonObject MenuItemOf(const QJsonObject& dump, const std::string& name) {
    for (const auto& menu : dump["menus"].toArray()) {
        for (const auto& item : menu.toObject()["items"].toArray()) {
            if (Str(item.toObject()["name"]) == name) return item.toObject();
        }
    }
    return {};
}

TEST(Shell, StartUpState) {
    // WriteScript rewrites "dump start" to start.json in the run's own folder, which Dump("start")
    // reads.
    const ScriptedRun run("dump start\n");
    ASSERT_EQ(run.Status(), 0);
    const QJsonObject dump = run.Dump("start");
    const QJsonObject app = dump["app"].toObject();
    EXPECT_EQ(app["gNumberOfEntries"].toInt(), 0);
    // 323 names at start; the checks below look at the first, one in the middle and the last, at
    // index 322.
    EXPECT_EQ(app["gSoundListCount"].toInt(), 323);
    const QJsonArray names = app["gSoundList"].toArray();
    ASSERT_EQ(names.size(), 323);
    EXPECT_EQ(Str(names[0]), "Mouse click");
    EXPECT_EQ(Str(names[102]), "Close Combat 2 Theme");
    EXPECT_EQ(Str(names[322]), "Team lost (p)");
    // These must be JSON null in a fresh dump, not empty strings.
    for (const char* field : {"gFile1", "gFile2", "gResFork1", "gResFork2"}) {
        EXPECT_TRUE(app[field].isNull()) << field;
    }

    const QJsonArray windows = dump["windows"].toArray();
    ASSERT_EQ(windows.size(), 1);
    const QJsonObject window = windows[0].toObject();
    EXPECT_EQ(Str(window["title"]), "MyZerl v3.02");
    EXPECT_EQ(window["width"].toInt(), 420);
    EXPECT_EQ(window["height"].toInt(), 590);
    EXPECT_EQ(window["controls"].toArray().size(), 42);

    const struct {
        const char* name;
        const char* cls;
        int left, top, width, height;
        bool visible;
    } layout[] = {
        {"TabPanelMain", "TabPanel", 10, 6, 400, 574, true},
        {"PushButtonTranslate", "PushButton", 310, 52, 80, 20, true},
        {"EditFieldMacEntryNumber", "EditField", 218, 187, 80, 22, true},
        {"ProgressBar1", "ProgressBar", 44, 86, 345, 12, false},
        {"ListBoxMac", "Listbox", 35, 336, 350, 225, true},
        {"PopupMenuPlay", "PopupMenu", 218, 222, 161, 20, true},
        {"PushButtonCC1Create", "PushButton", 215, 310, 175, 16, true},
        {"CanvasLogo", "Canvas", 36, 58, 128, 128, true},
        {"StaticTextHeadline", "StaticText", 125, 51, 266, 82, true},
        {"ProgressBar2", "ProgressBar", 42, 550, 340, 12, false},
        {"ListBoxPC", "Listbox", 35, 320, 350, 150, true},
        {"StaticTextPCreport", "StaticText", 42, 480, 340, 50, true},
        {"Separator2", "Separator", 79, 126, 288, 10, true},
        {"PushButtonPlayWave", "PushButton", 244, 285, 145, 20, true},
        {"ListBoxProtocol", "Listbox", 20, 42, 380, 528, true},
        {"StaticTextGeneralHint", "StaticText", 61, 386, 313, 154, true},
    };
    // A missing control gives an empty object, so every field check for it fails with its name
    // attached.
    for (const auto& row : layout) {
        const QJsonObject control = ScriptedRun::Control(dump, row.name);
        EXPECT_EQ(Str(control["class"]), row.cls) << row.name;
        EXPECT_EQ(control["left"].toInt(), row.left) << row.name;
        EXPECT_EQ(control["top"].toInt(), row.top) << row.name;
        EXPECT_EQ(control["width"].toInt(), row.width) << row.name;
        EXPECT_EQ(control["height"].toInt(), row.height) << row.name;
        EXPECT_EQ(control["visible"].toBool(), row.visible) << row.name;
    }

    const QJsonObject tabs = ScriptedRun::Control(dump, "TabPanelMain");
    EXPECT_EQ(tabs["value"].toInt(), 0);
    EXPECT_EQ(tabs["tabs"].toArray().size(), 4);
    EXPECT_EQ(Str(tabs["tabs"].toArray()[3]), "Error protocol");
    const QJsonObject popup = ScriptedRun::Control(dump, "PopupMenuPlay");
    const Rows rows = ScriptedRun::Rows(popup);
    // Rows are numbered from zero in three digits, then " - " and the name, so row 7 reads "007 -
    // ...".
    ASSERT_EQ(rows.size(), 323u);
    EXPECT_EQ(rows[0][0], "000 - Mouse click");
    EXPECT_EQ(rows[7][0], "007 - Background - bird");
    EXPECT_EQ(rows[290][0], "290 - Heading for safety (a) (sic)");
    EXPECT_EQ(rows[322][0], "322 - Team lost (p)");
    // -1 means no row is chosen.
    EXPECT_EQ(popup["listIndex"].toInt(), -1);
    for (const char* list : {"ListBoxMac", "ListBoxPC", "ListBoxProtocol"}) {
        EXPECT_TRUE(ScriptedRun::Rows(ScriptedRun::Control(dump, list)).empty()) << list;
    }
    EXPECT_EQ(ScriptedRun::Control(dump, "ListBoxPC")["headings"].toArray().size(), 11);
    EXPECT_EQ(Str(ScriptedRun::Control(dump, "ListBoxMac")["headings"].toArray()[3]),
              "Size in bytes");
    const QJsonObject bar = ScriptedRun::Control(dump, "ProgressBar2");
    EXPECT_EQ(bar["value"].toInt(), 0);
    EXPECT_EQ(bar["maximum"].toInt(), 100);
    EXPECT_EQ(Str(ScriptedRun::Control(dump, "EditFieldMacEntryNumber")["text"]), "");
    // The headline separates its parts with carriage returns, not newlines.
    EXPECT_EQ(Str(ScriptedRun::Control(dump, "StaticTextHeadline")["text"]),
              "MyZerl v3.02\r\ra CloseCombat2 sound editing tool");

    const QJsonArray types = dump["fileTypes"].toArray();
    ASSERT_EQ(types.size(), 6);
    const struct {
        const char *name, *extension, *type, *creator;
    } expectedTypes[] = {{"text", "", "TEXT", "R*ch"},
                         {"special/any", "", "????", "????"},
                         {"soundedit/WAVE", ".wav", "WAVE", "Nqst"},
                         {"SOUN/Zerl", "", "SOUN", "Zerl"},
                         {"system7SOUND", "", "sfil", "movr"},
                         {"CC2 PC-sound file", ".cc2", "????", "Zerl"}};
    // Six entries, matching the table and the size asserted above; each must also be registered.
    for (int i = 0; i < 6; ++i) {
        const QJsonObject type = types[i].toObject();
        EXPECT_EQ(Str(type["name"]), expectedTypes[i].name);
        EXPECT_EQ(Str(type["extension"]), expectedTypes[i].extension);
        EXPECT_EQ(Str(type["macType"]), expectedTypes[i].type);
        EXPECT_EQ(Str(type["macCreator"]), expectedTypes[i].creator);
        EXPECT_TRUE(type["registered"].toBool());
    }
}

TEST(Shell, MenusAndTheirEnablingByTab) {
    // One dump per tab, named t0 to t3, so the loop below can build each name from the tab index.
    const ScriptedRun run("dump t0\ntab 1\ndump t1\ntab 2\ndump t2\ntab 3\ndump t3\n");
    ASSERT_EQ(run.Status(), 0);
    const QJsonArray menus = run.Dump("t0")["menus"].toArray();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(Str(menus[0].toObject()["text"]), "&Datei");
    EXPECT_EQ(Str(menus[1].toObject()["text"]), "&Bearbeiten");
    const struct {
        const char *name, *text, *shortcut;
    } items[] = {{"MenuImportIndex", "Import sound index file...", ""},
                 {"MenuPlaySys7sound", "Play Sys7 sound file...", ""},
                 {"MenuPlayWaveSound", "Play WAV sound file...", ""},
                 {"FileQuit", "Beenden", "Cmd+Q"},
                 {"EditUndo", "Undo", "Cmd+Z"},
                 {"EditCut", "Ausschneiden", "Cmd+X"},
                 {"EditCopy", "Kopieren", "Cmd+C"},
                 {"EditPaste", "Einfügen", "Cmd+V"},
                 {"EditClear", "Löschen", ""},
                 {"AppleAboutmyZerl", "About MyZerlX...", ""}};
    for (const auto& item : items) {
        const QJsonObject found = MenuItemOf(run.Dump("t0"), item.name);
        EXPECT_EQ(Str(found["text"]), item.text) << item.name;
        EXPECT_EQ(Str(found["shortcut"]), item.shortcut) << item.name;
    }
    // 6 plus 7 items, more than the table lists; the table checks only the items it names.
    EXPECT_EQ(menus[0].toObject()["items"].toArray().size(), 6);
    EXPECT_EQ(menus[1].toObject()["items"].toArray().size(), 7);

    for (int tab = 0; tab < 4; ++tab) {
        std::string name = "t";  // appended: g++ 12 at -O3 warns of an overlap in "t" + string
        name += std::to_string(tab);
        const QJsonObject dump = run.Dump(name);
        // Copy and import are enabled only on tabs 1 and 2.
        const bool listTab = tab == 1 || tab == 2;
        EXPECT_EQ(MenuItemOf(dump, "EditCopy")["enabled"].toBool(), listTab) << tab;
        EXPECT_EQ(MenuItemOf(dump, "MenuImportIndex")["enabled"].toBool(), listTab) << tab;
        for (const char* always :
             {"MenuPlaySys7sound", "MenuPlayWaveSound", "AppleAboutmyZerl", "FileQuit"}) {
            EXPECT_TRUE(MenuItemOf(dump, always)["enabled"].toBool()) << always << tab;
        }
        // No edit field has the focus: the standard edit items have nothing to work on.
        for (const char* edit : {"EditUndo", "EditCut", "EditPaste", "EditClear"}) {
            EXPECT_FALSE(MenuItemOf(dump, edit)["enabled"].toBool()) << edit << tab;
        }
    }
}

TEST(Shell, ADisabledMenuItemOrAnUnansweredDialogEndsTheRun) {
    // A disabled item ends the run with status 3 and one error line, so the dump after it is never
    // written and Dump reads an empty object.
    const ScriptedRun disabled("menu EditCopy\ndump never\n");
    EXPECT_EQ(disabled.Status(), 3);
    EXPECT_EQ(disabled.Lines("error ").size(), 1u);
    EXPECT_TRUE(disabled.Dump("never").isEmpty());

    // tab 2 enables the import, whose file dialog then finds no answer in the script.
    const ScriptedRun unanswered("tab 2\nmenu MenuImportIndex\n");
    EXPECT_EQ(unanswered.Status(), 3);
    ASSERT_EQ(unanswered.Lines("error ").size(), 1u);
    EXPECT_NE(unanswered.Lines("error ")[0].find("Select sound index file (a text file)"),
              std::string::npos);

    // Quitting ends the run with status 0 before the dump is reached.
    const ScriptedRun quit("menu FileQuit\ndump never\n");
    EXPECT_EQ(quit.Status(), 0);
    EXPECT_TRUE(quit.Dump("never").isEmpty());
}

TEST(Shell, ResizingFollowsTheWindowSize) {
    const ScriptedRun run(
        "resize 420 480\ndump small\nresize 800 1000\ndump large\nresize 420 590\ndump back\n"
        "resize 100 100\ndump floor\n");
    // Worked from the cases: the tab panel is the window minus 20 by minus 16 (420x480 gives
    // 400x464); the Mac list is width minus 70 by height minus 371; the PC list height is minus
    // 440; the report top is minus 110, the bar top minus 40, and the protocol list minus 40 by
    // minus 72. The floor case asks for 100 by 100 and expects the values of 420 by 480.
    ASSERT_EQ(run.Status(), 0);
    const struct {
        const char* dump;
        int tabW, tabH, macW, macH, pcW, pcH, reportTop, barTop, protocolW, protocolH;
    } cases[] = {
        {"small", 400, 464, 350, 109, 350, 40, 370, 440, 380, 408},
        {"large", 780, 984, 730, 629, 730, 560, 890, 960, 760, 928},
        {"back", 400, 574, 350, 219, 350, 150, 480, 550, 380, 518},
        {"floor", 400, 464, 350, 109, 350, 40, 370, 440, 380, 408},
    };
    for (const auto& c : cases) {
        const QJsonObject dump = run.Dump(c.dump);
        const auto control = [&](const char* name) { return ScriptedRun::Control(dump, name); };
        EXPECT_EQ(control("TabPanelMain")["width"].toInt(), c.tabW) << c.dump;
        EXPECT_EQ(control("TabPanelMain")["height"].toInt(), c.tabH) << c.dump;
        EXPECT_EQ(control("ListBoxMac")["width"].toInt(), c.macW) << c.dump;
        EXPECT_EQ(control("ListBoxMac")["height"].toInt(), c.macH) << c.dump;
        EXPECT_EQ(control("ListBoxPC")["width"].toInt(), c.pcW) << c.dump;
        EXPECT_EQ(control("ListBoxPC")["height"].toInt(), c.pcH) << c.dump;
        EXPECT_EQ(control("StaticTextPCreport")["top"].toInt(), c.reportTop) << c.dump;
        EXPECT_EQ(control("ProgressBar2")["top"].toInt(), c.barTop) << c.dump;
        EXPECT_EQ(control("StaticTextPCreport")["width"].toInt(), 340) << c.dump;
        EXPECT_EQ(control("ListBoxProtocol")["width"].toInt(), c.protocolW) << c.dump;
        EXPECT_EQ(control("ListBoxProtocol")["height"].toInt(), c.protocolH) << c.dump;
        // Buttons stay where the layout put them.
        EXPECT_EQ(control("PushButtonMacToPC")["left"].toInt(), 244) << c.dump;
        EXPECT_EQ(control("PushButtonMacToPC")["top"].toInt(), 78) << c.dump;
    }
}

class IndexFile : public ::testing::Test {
  protected:
    // Binary mode keeps \r and \r\n bytes as written; writing the same name again replaces the
    // file.
    std::string Write(const std::string& name, const std::string& content) {
        const auto path = dir_.Path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    TempDir dir_;
};

TEST_F(IndexFile, NamesAreReadUpToTheEndMarker) {
    std::string many;
    // 1405 names, four more than the 1401 that are kept.
    for (int i = 0; i < 1405; ++i) many += "name" + std::to_string(i) + "\n";
    // Each case rewrites index.txt and imports it on tab 1. The Mac Roman literal is split after
    // \xA7 because a hex escape takes every following hex digit, and e is a hex digit.
    const struct {
        const char* label;
        std::string content;
        std::vector<std::string> names;
    } cases[] = {
        {"three lines", "Shot\r\nBang\r\nBoom\r\n", {"Shot", "Bang", "Boom"}},
        {"marker ends", "first\n//EOF\nafter\n", {"first"}},
        {"marker in any case", "a\n//eOf\nb", {"a"}},
        {"marker with blanks is a name", " //EOF\n//EOF \n", {" //EOF", "//EOF "}},
        {"empty line is a name", "a\n\nc", {"a", "", "c"}},
        {"CR line ends", "a\rb\r", {"a", "b"}},
        {"Mac Roman",
         "Gr\x8A\xA7"
         "e\r",
         {"Gräße"}},
        {"comment-like line", "//not a comment\n", {"//not a comment"}},
    };
    for (const auto& c : cases) {
        const std::string path = Write("index.txt", c.content);
        const ScriptedRun run("tab 1\nopen " + path + "\nmenu MenuImportIndex\ndump d\n");
        ASSERT_EQ(run.Status(), 0) << c.label;
        const QJsonObject app = run.Dump("d")["app"].toObject();
        std::vector<std::string> names;
        for (const auto& name : app["gSoundList"].toArray()) names.push_back(Str(name));
        EXPECT_EQ(names, c.names) << c.label;
        EXPECT_EQ(app["gSoundListCount"].toInt(), static_cast<int>(c.names.size())) << c.label;
        const Rows popup = ScriptedRun::Rows(ScriptedRun::Control(run.Dump("d"), "PopupMenuPlay"));
        ASSERT_EQ(popup.size(), c.names.size()) << c.label;
        // The pop-up is rebuilt from the imported names with the same zero-based numbering.
        EXPECT_EQ(popup[0][0], "000 - " + c.names[0]) << c.label;
    }

    // Past 1401 names the rest are dropped; the pop-up's last row is numbered 1400.
    const std::string path = Write("many.txt", many);
    const ScriptedRun run("tab 1\nopen " + path + "\nmenu MenuImportIndex\ndump d\n");
    const QJsonObject dump = run.Dump("d");
    EXPECT_EQ(dump["app"].toObject()["gSoundListCount"].toInt(), 1401);
    const Rows popup = ScriptedRun::Rows(ScriptedRun::Control(dump, "PopupMenuPlay"));
    ASSERT_EQ(popup.size(), 1401u);
    EXPECT_EQ(popup[999][0], "999 - name999");
    // Numbers are padded to three digits only, so 1000 prints all four.
    EXPECT_EQ(popup[1000][0], "1000 - name1000");
    EXPECT_EQ(popup[1400][0], "1400 - name1400");
}

TEST_F(IndexFile, EmptyFilesLeaveNoNamesAndRewriteNothing) {
    // An empty file, and a file that opens with the end marker in lower case, both yield no names.
    for (const std::string& content : {std::string(), std::string("//eof\nname\n")}) {
        const std::string path = Write("index.txt", content);
        const ScriptedRun run("tab 1\nopen " + path + "\nmenu MenuImportIndex\ndump d\n");
        const QJsonObject dump = run.Dump("d");
        EXPECT_EQ(dump["app"].toObject()["gSoundListCount"].toInt(), 0);
        // The pop-up keeps its rows: nothing is rewritten without names.
        EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(dump, "PopupMenuPlay")).size(), 323u);
    }
}

TEST_F(IndexFile, PcTabLeavesThePopupAndCancelKeepsTheNames) {
    const std::string path = Write("index.txt", "one\ntwo\n");
    // Three imports: one on the PC tab, then a cancelled one on the Mac tab, then one given the
    // folder itself.
    const ScriptedRun run("tab 2\nopen " + path + "\nmenu MenuImportIndex\ndump pc\ntab 1\n" +
                          "cancel\nmenu MenuImportIndex\ndump mac\nopen " + dir_.Path().string() +
                          "\nmenu MenuImportIndex\ndump folder\n");
    ASSERT_EQ(run.Status(), 0);
    // The import on the PC tab sets the names but leaves the pop-up's 323 rows.
    EXPECT_EQ(run.Dump("pc")["app"].toObject()["gSoundListCount"].toInt(), 2);
    EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(run.Dump("pc"), "PopupMenuPlay")).size(),
              323u);
    // A cancel on the Mac tab rebuilds the pop-up from the names already held.
    const Rows rows = ScriptedRun::Rows(ScriptedRun::Control(run.Dump("mac"), "PopupMenuPlay"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "001 - two");
    // The folder is refused, and the two names stay.
    EXPECT_EQ(run.Dump("folder")["app"].toObject()["gSoundListCount"].toInt(), 2);
    // Each of the three imports opened the dialog once.
    EXPECT_EQ(run.Lines("dialog open \"Select sound index file (a text file)\"").size(), 3u);
}

// A pipe or a device is refused as a folder is, with a message: the names held stay, and the
// program does not wait for the pipe's writer.
TEST_F(IndexFile, PipesAndDevicesKeepTheNamesAndSaySo) {
    const std::string path = Write("index.txt", "one\ntwo\n");
    const GuardedPipe pipe(dir_.Path() / "pipe.txt");
    ASSERT_TRUE(pipe.Made());
    // The pipe and /dev/zero are offered only after a good import of two names, so the check below
    // can see those names stay.
    std::string script = "tab 1\nopen " + path + "\nmenu MenuImportIndex\n";
    std::vector<std::string> messages;
    for (const std::string& input : {pipe.Path().string(), std::string("/dev/zero")}) {
        script += "open " + input + "\nmenu MenuImportIndex\n";
        messages.push_back("msgbox Cannot open '" + input +
                           "': it is not a plain file (a folder, a pipe or a device). Choose a "
                           "file.");
    }
    const ScriptedRun run(script + "dump d\n");
    EXPECT_FALSE(pipe.ReleasedAReader()) << "the program waited for the pipe's writer";
    ASSERT_EQ(run.Status(), 0);
    // Exactly one message per refused input, in the order offered.
    EXPECT_EQ(run.Lines("msgbox "), messages);
    EXPECT_EQ(run.Dump("d")["app"].toObject()["gSoundListCount"].toInt(), 2);
    const Rows rows = ScriptedRun::Rows(ScriptedRun::Control(run.Dump("d"), "PopupMenuPlay"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "001 - two");
}

// Files that cannot be a list of names, in a run whose address space is far smaller than the
// biggest of them: each is refused with a message that names it and says why, after reading no
// more than a name's length, and the names held stay, in gSoundList and in the PC list's
// "Snd-Name" column.
TEST_F(IndexFile, FilesThatCannotBeAListAreRefusedAndTheNamesStay) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const std::string names = Write("index.txt", "first\nsecond\nthird\n");
    // 4 GiB of zero bytes without a line end; the file is sparse: nothing on the disk.
    const std::string zeros = Write("zeros.txt", "");
    // std::uintmax_t{4} << 30 is 4 GiB, far past the run's limit of 800000000 bytes, so the file
    // cannot be read whole within it.
    std::filesystem::resize_file(zeros, std::uintmax_t{4} << 30);
    const std::string longLine = Write("long.txt", "a\n" + std::string(5000, 'b') + "\n");
    // The length 13 is passed because the literal holds zero bytes, which would end it early if it
    // were read as a C string.
    const std::string binary = Write("sound.wav", std::string("RIFF\0\0\0\0WAVE\n", 13));
    // Three default sounds; their count of 3 against 323 gives the first expected message.
    std::vector<soundset::MacSound> sounds(3);
    const auto listed = dir_.Path() / "CC Sounds";
    soundset::WriteFile(listed, soundset::MacSoundFile(sounds));
    // The PC list built here has three rows whose second cell must keep the imported names after
    // every refusal.
    std::string script = "tab 2\nopen " + names + "\nmenu MenuImportIndex\nopen " +
                         listed.string() + "\ncancel\nclick PushButtonMacToPC\n";
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {zeros, "line 1 is longer than 4096 bytes"},
        {"/proc/self/pagemap", "line 1 is longer than 4096 bytes"},
        {longLine, "line 2 is longer than 4096 bytes"},
        {binary, "line 1 holds a zero byte: it is no text file"},
    };
    std::vector<std::string> messages = {
        "msgbox Number of Entries in file CC Sounds not equal to 323: 3"};
    for (const auto& c : cases) {
        script += "open " + c.file + "\nmenu MenuImportIndex\n";
        messages.push_back("msgbox Cannot read '" + c.file + "' as a sound index file: " + c.why +
                           ". The sound names stay as they were.");
    }
    // {} picks the run's own folder; AddressSpaceLimit puts prlimit --as=800000000 in front of the
    // program.
    const ScriptedRun run(script + "dump d\n", {}, ScriptedRun::AddressSpaceLimit{800000000});
    ASSERT_EQ(run.Status(), 0);
    // The streamed text is built only when the check fails, so [0] is read only from a non-empty
    // list.
    EXPECT_TRUE(run.Lines("error ").empty()) << run.Lines("error ")[0];
    EXPECT_EQ(run.Lines("msgbox "), messages);
    const QJsonObject dump = run.Dump("d");
    EXPECT_EQ(dump["app"].toObject()["gSoundListCount"].toInt(), 3);
    const Rows rows = ScriptedRun::Rows(ScriptedRun::Control(dump, "ListBoxPC"));
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> expected = {"first", "second", "third"};
    // Cell 1 is the name column; each row must still match the first import.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][1], expected[i]) << i;
}

TEST_F(IndexFile, NamesSurviveClosingTheWindowAndAboutMakesItAnew) {
    const std::string path = Write("index.txt", "one\ntwo\nthree\n");
    // Closes the window, reopens it through About, then calls About again from tab 2 while the
    // window is open.
    const ScriptedRun run("tab 1\nopen " + path +
                          "\nmenu MenuImportIndex\nclose ZerlMainWindow\ndump closed\n"
                          "menu AppleAboutmyZerl\ndump reopened\ntab 2\nmenu AppleAboutmyZerl\n"
                          "dump about\n");
    ASSERT_EQ(run.Status(), 0);
    // With the window closed the dump lists no windows, yet the three names are still held.
    EXPECT_TRUE(run.Dump("closed")["windows"].toArray().isEmpty());
    EXPECT_EQ(run.Dump("closed")["app"].toObject()["gSoundListCount"].toInt(), 3);
    const QJsonObject reopened = run.Dump("reopened");
    ASSERT_EQ(reopened["windows"].toArray().size(), 1);
    EXPECT_EQ(ScriptedRun::Control(reopened, "TabPanelMain")["value"].toInt(), 0);
    EXPECT_EQ(reopened["app"].toObject()["gSoundListCount"].toInt(), 3);
    // The new window's pop-up has 323 rows, not the three held names.
    EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(reopened, "PopupMenuPlay")).size(), 323u);
    EXPECT_TRUE(ScriptedRun::Rows(ScriptedRun::Control(reopened, "ListBoxProtocol")).empty());
    // About also resets an open window to tab 0.
    EXPECT_EQ(ScriptedRun::Control(run.Dump("about"), "TabPanelMain")["value"].toInt(), 0);
}

TEST(Shell, CopyingAnEmptyListGivesAnEmptyText) {
    // Copies from tab 1's list, which is still empty.
    const ScriptedRun run("tab 1\nmenu EditCopy\ndump d\n");
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(Str(run.Dump("d")["clipboard"]), "");
}

}  // namespace
