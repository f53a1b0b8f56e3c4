#pragma once

// The readers work on file streams: a target hands them its input as a file in /dev/shm, one
// per target and process so that parallel fuzzing jobs do not share it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The path of this process's file called name.
inline std::string FuzzFilePath(const std::string& name) {
    return "/dev/shm/zerl-" + name + "-" + std::to_string(::getpid());
}

// Writes the fuzzer's bytes into the file at path; false when it cannot be written.
inline bool WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}
