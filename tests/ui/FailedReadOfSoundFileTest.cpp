// Every operation that reads a PC or Mac sound file, with the system failing one call on that
// file (EIO, a bad sector; EMFILE, no descriptors left): the open after the dialog, the first
// read, one in the middle and the last. The run must name the file and the reason, say nothing
// of an end of file or of a count it never read, write no file from what it could not read and
// claim nothing written; an earlier output stays byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "InjectedFailure.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"

namespace {

using namespace soundset;
namespace fs = std::filesystem;

// Entries of n sample bytes each: three of 40000 make a file larger than one buffer of the
// stream, so that its samples take reads of their own.
std::vector<PcSound> PcSet(std::size_t count, std::size_t samples) {
    std::vector<PcSound> sounds(count);
    for (std::size_t i = 0; i < count; ++i) {
        sounds[i].samples = Samples(samples + i, static_cast<std::uint32_t>(i));
    }
    return sounds;
}

std::vector<MacSound> MacSet(std::size_t count, std::size_t samples) {
    std::vector<MacSound> sounds(count);
    for (std::size_t i = 0; i < count; ++i) {
        sounds[i].samples = Samples(samples + i, static_cast<std::uint32_t>(i));
    }
    return sounds;
}

struct Operation {
    std::string name;
    std::string answers;  // the dialogs after the open dialog; {files} is the folder of the files
    std::string click;
    Bytes input;
    std::int64_t count = 0;  // the input's entry count
    // The files the operation writes (in {files}), each made beforehand with earlier bytes.
    std::vector<std::string> outputs;
    // The text control that shows the closing line, for the operations that have one.
    std::string closingControl = {};
    // What it writes when nothing fails may take the place of an earlier output: the files of
    // the entries exported before the failed read.
    bool writesFileByFile = false;
};

std::vector<std::string> EntryFiles(const std::string& prefix, const std::string& suffix,
                                    bool sidecars, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + EntryNumber(static_cast<std::size_t>(i)) + suffix;
        names.push_back("out/" + name);
        if (sidecars) names.push_back("out/._" + name);
    }
    return names;
}

std::vector<Operation> Operations() {
    const Bytes pc = PcSoundFile(PcSet(3, 40000));
    return {
        {.name = "Convert MAC to PC",
         .answers = "save {files}/result",
         .click = "click PushButtonMacToPC",
         .input = MacSoundFile(MacSet(3, 40000)),
         .count = 3,
         .outputs = {"result"},
         .closingControl = "StaticTextPCWasWritten"},
        {.name = "Convert PC to MAC",
         .answers = "save {files}/result",
         .click = "click PushButtonPCtoMAC",
         .input = pc,
         .count = 3,
         .outputs = {"result"},
         .closingControl = "StaticTextPCWasWritten"},
        {.name = "Extract as WAVEs",
         .answers = "folder {files}/out",
         .click = "tab 2\nclick PushButtonExtractAsWave",
         .input = pc,
         .count = 3,
         .outputs = EntryFiles("Wave", ".wav", false, 3),
         .writesFileByFile = true},
        {.name = "Extract as MAC-snd",
         .answers = "folder {files}/out",
         .click = "tab 2\nclick PushButtonExtractAsMACsnd",
         .input = pc,
         .count = 3,
         .outputs = EntryFiles("CC2sound", "", true, 3),
         .writesFileByFile = true},
        // Entries past the first buffer are read one image at a time, in both passes.
        {.name = "Translate",
         .answers = "save {files}/F1\nsave {files}/F2",
         .click = "tab 1\nclick PushButtonTranslate",
         .input = MacSoundFile(MacSet(163, 500)),
         .count = 163,
         .outputs = {"F1", "._F1", "F2", "._F2"}},
    };
}

Bytes Earlier(const std::string& name) {
    const std::string text = "earlier " + name;
    return Bytes(text.begin(), text.end());
}

// One run of an operation on its input in a folder of its own.
struct OperationRun {
    int status = -1;
    int calls = 0;
    bool injected = false;
    std::vector<std::string> msgboxes;
    std::vector<std::string> protocol;
    std::string closing;
    std::map<std::string, Bytes> files;  // every file below {files} but the input, by name
    std::string in;                      // the input's path
};

void Collect(const fs::path& folder, const fs::path& base, std::map<std::string, Bytes>& files) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), base).string();
        if (entry.is_directory()) {
            Collect(entry.path(), base, files);
        } else if (name != "in") {
            files[name] = ReadFile(entry.path());
        }
    }
}

// Runs the operation with the failure on its input (failure.file is set here); with earlier
// outputs in place when asked.
OperationRun RunOperation(const Operation& op, InjectedFailure failure, bool earlierOutputs) {
    const TempDir dir;
    const fs::path files = dir.Path() / "files";
    fs::create_directories(files / "out");
    const fs::path in = files / "in";
    WriteFile(in, op.input);
    if (earlierOutputs) {
        for (const std::string& name : op.outputs) WriteFile(files / name, Earlier(name));
    }
    failure.file = in;
    std::string answers = op.answers;
    for (std::size_t at; (at = answers.find("{files}")) != std::string::npos;) {
        answers.replace(at, 7, files.string());
    }
    const std::string script =
        "open " + in.string() + "\n" + answers + "\n" + op.click + "\ndump after\nquit\n";
    const ScriptedRun run(script, dir.Path(), failure);

    OperationRun result;
    result.status = run.Status();
    result.calls = run.InjectedCalls();
    result.injected = run.FailureInjected();
    for (const std::string& line : run.Lines("msgbox ")) result.msgboxes.push_back(line.substr(7));
    const QJsonObject dump = run.Dump("after");
    result.protocol = ScriptedRun::Protocol(dump);
    if (!op.closingControl.empty()) {
        result.closing =
            ScriptedRun::Control(dump, op.closingControl)["text"].toString().toStdString();
    }
    Collect(files, files, result.files);
    result.in = in.string();
    return result;
}

// A line that says something was written.
bool ClaimsWritten(const std::string& line) {
    for (const char* claim : {"entries written to", "WAVE files written.", "resources written.",
                              "processed:", "was written to '"}) {
        if (line.find(claim) != std::string::npos) return true;
    }
    return false;
}

// What the failed run must show and leave. reason is the system's error ("Cannot read '...':
// Input/output error.").
void ExpectFailureNamed(const Operation& op, const OperationRun& run, const std::string& reason,
                        const OperationRun& whole) {
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.injected);
    ASSERT_FALSE(run.msgboxes.empty());
    const std::string& failure = run.msgboxes.back();
    // The reason itself, or the reason and the output it kept from being written.
    EXPECT_EQ(failure.rfind(reason, 0), 0u) << failure;
    const std::string rest = failure.substr(std::min(failure.size(), reason.size()));
    if (!rest.empty()) {
        const bool namesOutput = rest.ends_with("' was not written.") ||
                                 rest.ends_with("' was written.");  // "Neither ... nor ..."
        EXPECT_TRUE(namesOutput) << failure;
    }
    // The failure alone when the file could not be read as a whole (no warning about a count
    // read from bytes the system did not give); after that, the warning about its count.
    std::vector<std::string> boxes;
    if (!rest.empty() && op.count != 323) {
        boxes.push_back("Number of Entries in file CC Sounds not equal to 323: " +
                        std::to_string(op.count));
    }
    boxes.push_back(failure);
    EXPECT_EQ(run.msgboxes, boxes);
    EXPECT_NE(std::find(run.protocol.begin(), run.protocol.end(), failure), run.protocol.end());
    for (const std::string& line : run.protocol) {
        EXPECT_FALSE(ClaimsWritten(line)) << line;
    }
    if (!op.closingControl.empty()) {
        EXPECT_EQ(run.closing, failure);
    }

    // No file more, and each earlier output as it was, or (exported before the failed read)
    // as the run without a failure wrote it.
    ASSERT_EQ(run.files.size(), op.outputs.size());
    for (const std::string& name : op.outputs) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run.files.count(name), 1u);
        const Bytes& now = run.files.at(name);
        if (now == Earlier(name)) continue;
        EXPECT_TRUE(op.writesFileByFile && whole.files.count(name) && now == whole.files.at(name));
        EXPECT_EQ(failure.find("/" + name + "'"), std::string::npos) << "it names " << name;
    }
}

// The runs without a failure: the calls on the input, and the outputs as they are written.
struct Counted {
    OperationRun reads;
    OperationRun opens;
};

Counted CountCalls(const Operation& op) {
    Counted counted{RunOperation(op, {{}, FailedCall::kRead, EIO, 0}, false),
                    RunOperation(op, {{}, FailedCall::kOpen, EIO, 0}, false)};
    EXPECT_EQ(counted.reads.status, 0);
    EXPECT_EQ(counted.reads.files.size(), op.outputs.size());
    for (const std::string& line : counted.reads.protocol) {
        EXPECT_EQ(line.find("Cannot"), std::string::npos) << line;
    }
    return counted;
}

TEST(FailedReadOfSoundFile, OpenAfterTheDialogFailsAndNothingIsWritten) {
    if (!kInjectionWorks) GTEST_SKIP() << "no injection on this machine";
    for (const Operation& op : Operations()) {
        const Counted counted = CountCalls(op);
        // The last open of the input is the one its bytes are read through.
        for (const int error : {EIO, EMFILE}) {
            SCOPED_TRACE(op.name + ", error " + std::to_string(error));
            const OperationRun run =
                RunOperation(op, {{}, FailedCall::kOpen, error, counted.opens.calls}, true);
            const std::string reason =
                "Cannot open '" + run.in +
                "': " + (error == EIO ? "Input/output error" : "Too many open files") + ".";
            ExpectFailureNamed(op, run, reason, counted.reads);
        }
    }
}

TEST(FailedReadOfSoundFile, FirstMiddleAndLastReadFailAndNothingIsWrittenFromThem) {
    if (!kInjectionWorks) GTEST_SKIP() << "no injection on this machine";
    for (const Operation& op : Operations()) {
        const Counted counted = CountCalls(op);
        const int reads = counted.reads.calls;
        ASSERT_GE(reads, 3) << op.name << ": the input must take reads of its own for its data";
        for (const int nth : {1, (reads + 1) / 2, reads}) {
            SCOPED_TRACE(op.name + ", read " + std::to_string(nth) + " of " +
                         std::to_string(reads));
            const OperationRun run = RunOperation(op, {{}, FailedCall::kRead, EIO, nth}, true);
            ExpectFailureNamed(op, run, "Cannot read '" + run.in + "': Input/output error.",
                               counted.reads);
        }
    }
}

}  // namespace
