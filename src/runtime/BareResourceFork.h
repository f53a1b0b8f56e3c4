#pragma once

#include <cstdint>
#include <span>

#include "runtime/ForkContainers.h"

namespace rt {

// A file that is a resource fork and nothing else, as a fork copied off a Mac may be.

// Whether the file of fileSize bytes whose first bytes are head may be one: its header must
// describe the file's size exactly (the fork's parser checks the rest), and the file be no
// longer than a fork can be.
bool MayBeABareFork(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// The frame that writes a fork of forkSize bytes in its place (see FrameContainer): the fork is
// the whole new file.
ContainerFrame FrameBareFork(std::uint64_t forkSize);

}  // namespace rt
