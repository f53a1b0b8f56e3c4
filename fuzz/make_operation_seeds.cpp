// Writes the seed corpus of the operation fuzz targets into FOLDER/<operation>/: small files of
// every kind the operations read, made by the program's own operations where it writes that kind
// (a few entries of a few samples each, so that mutations reach deep).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "OperationRun.h"
#include "SoundSetFiles.h"

namespace {

namespace fs = std::filesystem;
using opsfuzz::Bytes;

fs::path seedFolder;

void Seed(const std::string& operation, const std::string& name, const Bytes& bytes) {
    const fs::path folder = seedFolder / operation;
    fs::create_directories(folder);
    opsfuzz::WriteBytes(folder / name, bytes);
}

// Runs the operation on the input and gives the file it wrote (a path in its run's folder).
Bytes Written(const char* operation, const Bytes& input, const std::string& output) {
    opsfuzz::OperationRun run;
    opsfuzz::FindOperation(operation)->run(run, input);
    return soundset::ReadFile(run.File(output));
}

// The files of a folder an operation wrote, sorted by name; sidecars are the forks.
std::vector<std::pair<std::string, Bytes>> WrittenFiles(const char* operation, const Bytes& input,
                                                        const std::string& folder) {
    opsfuzz::OperationRun run;
    opsfuzz::FindOperation(operation)->run(run, input);
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& entry : fs::directory_iterator(run.File(folder))) {
        files.emplace_back(entry.path().filename().string(), soundset::ReadFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A PC sound file of three short entries: 8-bit mono, 16-bit stereo, 8-bit stereo.
Bytes SmallPcSoundFile() {
    std::vector<soundset::PcSound> sounds(3);
    sounds[1] = {.channels = 2, .rate = 11025, .byteRate = 44100, .blockAlign = 4, .bits = 16};
    sounds[2] = {.channels = 2, .rate = 22050, .byteRate = 44100, .blockAlign = 2, .bits = 8};
    for (std::size_t i = 0; i < sounds.size(); ++i)
        sounds[i].samples = soundset::Samples(8 * (i + 1), static_cast<std::uint32_t>(i));
    return soundset::PcSoundFile(sounds);
}

// 163 entries of two samples each.
Bytes ManyEntryPcSoundFile() {
    std::vector<soundset::PcSound> sounds(163);
    for (std::size_t i = 0; i < sounds.size(); ++i)
        sounds[i].samples = soundset::Samples(2, static_cast<std::uint32_t>(i));
    return soundset::PcSoundFile(sounds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    seedFolder = argv[1];
    opsfuzz::StartProgram();

    const Bytes mac = Written("pc_to_mac", SmallPcSoundFile(), "CC Sounds");
    const Bytes pc = Written("mac_to_pc", mac, "Sounds.cc2");
    if (mac.empty() || pc.empty()) {
        std::fprintf(stderr, "the conversions wrote nothing\n");
        return 1;
    }
    for (const char* operation : {"mac_to_pc", "translate"}) Seed(operation, "mac", mac);
    // Past entry 160, so that the pair's second file holds sounds too.
    const Bytes fullMac = Written("pc_to_mac", ManyEntryPcSoundFile(), "CC Sounds");
    for (const char* operation : {"mac_to_pc", "translate"}) Seed(operation, "mac-163", fullMac);
    for (const char* operation : {"pc_to_mac", "extract_waves", "extract_macsnd"})
        Seed(operation, "pc", pc);

    std::vector<Bytes> waves;
    for (const auto& [name, bytes] : WrittenFiles("extract_waves", pc, "out")) {
        if (name.starts_with(".")) continue;
        waves.push_back(bytes);
        Seed("play_wav_menu", name, bytes);
        Seed("play_wave_button", name, bytes);
    }
    Seed("repack_waves", "waves", opsfuzz::JoinFiles(waves));
    Seed("repack_waves", "one-wave", waves.at(0));

    // A fork is read from its sidecar, and from a file that is itself such a sidecar.
    for (const auto& [name, bytes] : WrittenFiles("extract_macsnd", pc, "out")) {
        if (!name.starts_with("._")) continue;
        Seed("play_sys7", name.substr(2), bytes);
        Seed("import_sound", name.substr(2), bytes);
    }

    opsfuzz::OperationRun translated;
    opsfuzz::FindOperation("translate")->run(translated, fullMac);
    const Bytes fork1 = soundset::ReadFile(translated.File("._SndResForkFile01"));
    const Bytes fork2 = soundset::ReadFile(translated.File("._SndResForkFile02"));
    Seed("open_pair", "pair", opsfuzz::JoinFiles({fork1, fork2}));
    Seed("cc1", "fork", fork1);

    const std::string index = "Mouse click\nError click\r\nGun shot\n//EOF\nafter the end\n";
    Seed("import_index", "index", Bytes(index.begin(), index.end()));
    return 0;
}
