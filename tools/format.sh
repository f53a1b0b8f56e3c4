#!/usr/bin/env bash
# Formats the tracked C++ files (*.cpp, *.h) with the committed .clang-format. Build files are
# written by hand: clang-format would mangle CMake files, so they are never given to it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 --no-run-if-empty clang-format -i
