#pragma once

// One scripted run of a conversion button in a case table: the run first lists a 323-entry Mac
// sound file into ListBoxPC (its save dialog cancelled), so that a case which must leave the
// list alone can show it, then answers the case's dialogs and clicks the button.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LimitedFileSize.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"

namespace soundset {

using Rows = std::vector<std::vector<std::string>>;

inline constexpr std::size_t kPrefillRows = 323;

// What one case run left behind, without what the listing before it did.
struct CaseResult {
    int status = -1;
    std::vector<std::string> transcript;
    std::vector<std::string> msgboxes;  // texts only
    std::vector<std::string> protocol;  // rows added by the case
    Rows pcRows;
    std::vector<std::vector<int>> pcAlignments;
    std::string report;      // StaticTextPCreport
    std::string wasWritten;  // StaticTextPCWasWritten
    std::vector<std::string> gSoundList;

    // The transcript's lines about ProgressBar2, in order.
    std::vector<std::string> ProgressLines() const {
        return ScriptedRun::StartingWith(transcript, "progress ProgressBar2 ");
    }
};

// ListBoxPC after a case: rows rows, or when none are given, still the listing's.
inline void ExpectPcRows(const CaseResult& result, std::optional<std::size_t> rows) {
    EXPECT_EQ(result.pcRows.size(), rows.value_or(kPrefillRows));
    if (!rows && result.pcRows.size() == kPrefillRows) {
        EXPECT_EQ(result.pcRows.back()[0], "322");  // still the listing's rows
    }
}

// A folder for the case's files: FilesPath() for inputs and outputs, the run's own files
// (script, transcript, dump) beside it.
class ConversionFolder {
  public:
    ConversionFolder() { std::filesystem::create_directory(FilesPath()); }
    std::filesystem::path FilesPath() const { return dir_.Path() / "files"; }
    std::filesystem::path File(const std::string& name) const { return FilesPath() / name; }

    // Names in the files folder, hidden ones (temporary files) too.
    std::vector<std::string> Names() const { return NamesIn(FilesPath()); }

    // Runs the listing, then caseScript (dialog answers and the click). A file size limit
    // above 0 applies to the program, so that its writes beyond it fail. beforeOutput, when
    // given, is called at the moment the program starts to create a file in FilesPath().
    CaseResult Run(const std::string& caseScript, std::int64_t fileSizeLimit = 0,
                   const std::function<void()>& beforeOutput = {}) const {
        std::vector<MacSound> prefill(kPrefillRows);
        for (std::size_t i = 0; i < prefill.size(); ++i) prefill[i].samples = {0x80};
        const auto prefillPath = dir_.Path() / "prefill.snd";
        WriteFile(prefillPath, MacSoundFile(prefill));
        const std::string script = "open " + prefillPath.string() +
                                   "\ncancel\nclick PushButtonMacToPC\n" + caseScript +
                                   "\ndump after\nquit\n";

        const auto limit = static_cast<std::uint64_t>(fileSizeLimit);
        const ScriptedRun run =
            beforeOutput
                ? ScriptedRun(script, dir_.Path(),
                              ScriptedRun::Interruption{FilesPath(), beforeOutput, 0, limit})
                : ScriptedRun(script, dir_.Path(), ScriptedRun::FileSizeLimit{limit});

        CaseResult result;
        result.status = run.Status();
        const auto& lines = run.Transcript();
        // The listing's open and cancelled save dialogs.
        if (lines.size() >= 2) result.transcript.assign(lines.begin() + 2, lines.end());
        for (const auto& line : result.transcript) {
            if (line.rfind("msgbox ", 0) == 0) result.msgboxes.push_back(line.substr(7));
        }
        const QJsonObject dump = run.Dump("after");
        const std::vector<std::string> protocol = ScriptedRun::Protocol(dump);
        // The listing's closing line comes first.
        if (!protocol.empty()) result.protocol.assign(protocol.begin() + 1, protocol.end());
        const QJsonObject list = ScriptedRun::Control(dump, "ListBoxPC");
        result.pcRows = ScriptedRun::Rows(list);
        result.pcAlignments = ScriptedRun::Alignments(list);
        result.report =
            ScriptedRun::Control(dump, "StaticTextPCreport")["text"].toString().toStdString();
        result.wasWritten =
            ScriptedRun::Control(dump, "StaticTextPCWasWritten")["text"].toString().toStdString();
        for (const auto& name : dump["app"].toObject()["gSoundList"].toArray()) {
            result.gSoundList.push_back(name.toString().toStdString());
        }
        return result;
    }

  private:
    TempDir dir_;
};

// Replaces every "{key}" in text.
inline std::string Expand(std::string text,
                          const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        const std::string marker = "{" + key + "}";
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + value.size())) {
            text.replace(at, marker.size(), value);
        }
    }
    return text;
}

inline std::vector<std::string> Expand(
    std::vector<std::string> texts,
    const std::vector<std::pair<std::string, std::string>>& values) {
    for (auto& text : texts) text = Expand(text, values);
    return texts;
}

inline void SetBe32(Bytes& bytes, std::size_t at, std::int64_t value) {
    Bytes field;
    Be32(field, value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

inline void SetLe32(Bytes& bytes, std::size_t at, std::int64_t value) {
    Bytes field;
    Le32(field, value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Writes bytes, then makes the file size bytes long with a hole: big inputs without the disk.
inline void WriteSparseFile(const std::filesystem::path& path, const Bytes& bytes,
                            std::uintmax_t size) {
    WriteFile(path, bytes);
    std::filesystem::resize_file(path, size);
}

// A case's input maker that writes these bytes.
inline std::function<void(const std::filesystem::path&)> Writes(Bytes bytes) {
    return [bytes](const std::filesystem::path& path) { WriteFile(path, bytes); };
}

// The message box about a count other than the game's.
inline std::string CountBox(std::int64_t count) {
    return "Number of Entries in file CC Sounds not equal to 323: " + std::to_string(count);
}

inline Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A PC sound file that cannot supply what its records promise, which every operation on the
// entries' samples refuses after the listing: the rows the listing leaves, the message boxes,
// and the refusal (the case's only protocol line).
struct RefusedPcInput {
    std::string name;
    Bytes input;
    std::vector<std::string> msgboxes;
    std::string refusal;
    std::size_t rows = 0;
};

// Those inputs, made from three, a PC sound file of three entries with samples; refusal gives
// the operation's text for a problem.
inline std::vector<RefusedPcInput> RefusedPcInputs(
    const Bytes& three, const std::function<std::string(const std::string&)>& refusal) {
    // Entries without samples, so that the missing record is the first thing missing.
    const Bytes silent = PcSoundFile(std::vector<PcSound>(3));
    const std::string noRecord =
        refusal("entry #2: the file ends inside the table, before the record of this entry.");
    Bytes negativeLength = three;
    SetLe32(negativeLength, 16 + 28, -5);
    const std::string negativeText = refusal("entry #1: its length -5 is negative.");
    const std::string shortText =
        refusal("entry #2: the file ends 7 bytes before its samples end.");
    return {
        {"file ends before a record",
         Cut(silent, 16 + 2 * 28),
         {CountBox(3), noRecord},
         noRecord,
         2},
        {"file ends inside a record",
         Cut(silent, 16 + 2 * 28 + 10),
         {CountBox(3), noRecord},
         noRecord,
         3},
        {"negative length",
         negativeLength,
         {CountBox(3), "out of bounds: entry #1", negativeText},
         negativeText,
         3},
        {"samples cut short", Cut(three, three.size() - 7), {CountBox(3), shortText}, shortText, 3},
    };
}

// Those inputs as rows of a case table whose cases write their input with makeInput: each opens
// the input and is refused.
template <typename Case>
void AddRefusedPcInputCases(std::vector<Case>& cases, const Bytes& three,
                            const std::function<std::string(const std::string&)>& refusal) {
    for (const RefusedPcInput& r : RefusedPcInputs(three, refusal)) {
        Case c;
        c.name = r.name;
        c.makeInput = Writes(r.input);
        c.answers = "open {in}";
        c.msgboxes = r.msgboxes;
        c.protocol = {r.refusal};
        c.rows = r.rows;
        cases.push_back(std::move(c));
    }
}

// One row of a case table: the input, the dialog answers, and all that the run must show.
// Texts may hold {in}, {out} and {files}: the input's and the output's full paths and the
// folder of both.
struct ConversionCase {
    std::string name = {};
    std::function<void(const std::filesystem::path& input)> makeInput = {};  // may write nothing
    std::string answers = {};  // script lines before the click
    std::vector<std::string> msgboxes = {};
    // Rows the case adds: its closing line last, or after a failure the failure's line, which
    // StaticTextPCWasWritten then shows in place of the closing line.
    std::vector<std::string> protocol = {};
    std::optional<std::size_t> rows = {};  // rows of ListBoxPC; nothing: the listing's stay
    std::optional<Bytes> output = {};      // the output's bytes; nothing: no output file
    std::string report = {};               // StaticTextPCreport afterwards
    bool progressShown = false;
    std::int64_t fileSizeLimit = 0;  // see ConversionFolder::Run
    bool earlierOutput = false;      // an earlier file of the output's name must survive
    // Changes the input once the program has checked it, as it starts to create the output
    // (as another program writing the input would).
    std::function<void(const std::filesystem::path& input)> changeInput = {};
};

// What both conversions show after the text of a failed write.
inline const std::string kWriteFailed =
    "Cannot write to '{out}': " + kFileTooLarge + ". The file was not written.";

// The cases that end both conversions alike: cancelled dialogs, inputs that cannot be read,
// outputs that cannot be created or would replace the input, a write that fails. three is an
// input of three entries; big one of two whose output passes 2 MB; closing the closing line
// for a count; failedReport StaticTextPCreport after the failed write.
inline std::vector<ConversionCase> CommonCases(const Bytes& three, const Bytes& big,
                                               std::string (*closing)(std::int64_t),
                                               const std::string& failedReport) {
    std::vector<ConversionCase> cases;
    cases.push_back({.name = "open dialog cancelled",
                     .makeInput = Writes(three),
                     .answers = "cancel",
                     .msgboxes = {},
                     .protocol = {closing(0)}});
    cases.push_back({.name = "missing file",
                     .makeInput = nullptr,
                     .answers = "open {in}",
                     .msgboxes = {},
                     .protocol = {closing(0)}});
    cases.push_back({.name = "empty file",
                     .makeInput = Writes({}),
                     .answers = "open {in}",
                     .msgboxes = {},
                     .protocol = {closing(0)}});
    // There but no plain file: the user is told, and the run ends like one on a missing file.
    cases.push_back({.name = "folder chosen",
                     .makeInput = nullptr,
                     .answers = "open {files}",
                     .msgboxes = {"Cannot open '{files}': it is not a plain file (a folder, a pipe "
                                  "or a device). Choose a file."},
                     .protocol = {closing(0)}});

    // No entry was written, and the closing line says so.
    cases.push_back({.name = "save dialog cancelled",
                     .makeInput = Writes(three),
                     .answers = "open {in}\ncancel",
                     .msgboxes = {CountBox(3)},
                     .protocol = {closing(0)},
                     .rows = 3});
    // An output that cannot be created: the message says why, and the closing line, which
    // would claim the entries written, gives way to it.
    struct Uncreatable {
        std::string name;
        std::string output;
        std::string reason;
    };
    for (const Uncreatable& u : std::vector<Uncreatable>{
             {"output's folder missing", "{files}/missing/out",
              "'{files}/missing' is not a folder that exists."},
             {"output is a folder", "{files}/taken", "'{files}/taken' is a folder."},
         }) {
        const std::string cannot = "cannot create output file. " + u.reason;
        cases.push_back({.name = u.name,
                         .makeInput =
                             [three](const std::filesystem::path& path) {
                                 WriteFile(path, three);
                                 std::filesystem::create_directory(path.parent_path() / "taken");
                             },
                         .answers = "open {in}\nsave " + u.output,
                         .msgboxes = {CountBox(3), cannot},
                         .protocol = {cannot},
                         .rows = 3});
    }

    const std::string replaces =
        "The output must not replace the input: '{in}' is the file being converted. Choose "
        "another name; nothing was written.";
    cases.push_back({.name = "output is the input",
                     .makeInput = Writes(three),
                     .answers = "open {in}\nsave {in}",
                     .msgboxes = {CountBox(3), replaces},
                     .protocol = {replaces},
                     .rows = 3});
    const std::string replacesByLink = Expand(replaces, {{"in", "{files}/link"}});
    cases.push_back({.name = "output is the input by a link",
                     .makeInput =
                         [three](const std::filesystem::path& path) {
                             WriteFile(path, three);
                             std::filesystem::create_symlink(path, path.parent_path() / "link");
                         },
                     .answers = "open {in}\nsave {files}/link",
                     .msgboxes = {CountBox(3), replacesByLink},
                     .protocol = {replacesByLink},
                     .rows = 3});

    // The program may write no more than 2 MB: the output of 3 MB fails part-way, and the
    // earlier file of its name stays.
    cases.push_back({.name = "write fails",
                     .makeInput = Writes(big),
                     .answers = "open {in}\nsave {out}",
                     .msgboxes = {CountBox(2), kWriteFailed},
                     .protocol = {kWriteFailed},
                     .rows = 2,
                     .report = failedReport,
                     .progressShown = true,
                     .fileSizeLimit = 2000000,
                     .earlierOutput = true});

    // Another program cuts the input short after the checks: the last entry's samples are
    // missing when they are copied.
    const std::string shrank =
        "Cannot read all of '{in}': the file became shorter while it was read; another program "
        "may have changed it. '{out}' was not written.";
    cases.push_back({.name = "input shrinks while it is read",
                     .makeInput = Writes(three),
                     .answers = "open {in}\nsave {out}",
                     .msgboxes = {CountBox(3), shrank},
                     .protocol = {shrank},
                     .rows = 3,
                     .report = failedReport.empty() ? "" : shrank,
                     .progressShown = true,
                     .earlierOutput = true,
                     .changeInput = [](const std::filesystem::path& input) {
                         std::filesystem::resize_file(input, std::filesystem::file_size(input) - 7);
                     }});
    return cases;
}

inline void CheckCase(const ConversionCase& c, const std::string& button,
                      const std::string& inputName) {
    SCOPED_TRACE(c.name);
    const ConversionFolder folder;
    const auto input = folder.File(inputName);
    const auto output = folder.File("out");
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"in", input.string()}, {"out", output.string()}, {"files", folder.FilesPath().string()}};
    if (c.makeInput) c.makeInput(input);
    // Inputs with holes are too big to compare byte by byte; their size and time must do.
    const bool hadInput = std::filesystem::is_regular_file(input);
    const bool compareInput = hadInput && std::filesystem::file_size(input) < 64 * 1000 * 1000;
    const Bytes inputBefore = compareInput ? ReadFile(input) : Bytes{};
    const auto inputSize = hadInput ? std::filesystem::file_size(input) : 0;
    const auto inputTime =
        hadInput ? std::filesystem::last_write_time(input) : std::filesystem::file_time_type{};
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    if (c.earlierOutput) WriteFile(output, earlier);

    const CaseResult result =
        folder.Run(Expand(c.answers, paths) + "\nclick " + button, c.fileSizeLimit,
                   c.changeInput ? std::function<void()>([&] { c.changeInput(input); })
                                 : std::function<void()>());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.msgboxes, Expand(c.msgboxes, paths));
    EXPECT_EQ(result.protocol, Expand(c.protocol, paths));
    ASSERT_FALSE(result.protocol.empty());
    EXPECT_EQ(result.wasWritten, result.protocol.back());
    EXPECT_EQ(result.report, Expand(c.report, paths));
    ExpectPcRows(result, c.rows);
    const std::vector<std::string> progress = result.ProgressLines();
    if (c.progressShown) {
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.front(), "progress ProgressBar2 visible");
        EXPECT_EQ(progress.back(), "progress ProgressBar2 hidden");
    } else {
        EXPECT_EQ(progress, std::vector<std::string>{});
    }

    if (hadInput && !c.changeInput) {
        EXPECT_EQ(std::filesystem::file_size(input), inputSize) << "the input changed";
        EXPECT_EQ(std::filesystem::last_write_time(input), inputTime) << "the input changed";
    }
    if (compareInput && !c.changeInput) {
        EXPECT_EQ(ReadFile(input), inputBefore) << "the input changed";
    }
    if (c.output) {
        EXPECT_EQ(ReadFile(output), *c.output);
    } else if (c.earlierOutput) {
        EXPECT_EQ(ReadFile(output), earlier);
    } else {
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    for (const auto& name : folder.Names()) {
        EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
}

}  // namespace soundset
