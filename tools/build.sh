#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/): the targets named as arguments and what
# they need, or everything when none is named. BUILD_TYPE picks the CMake build type (default
# RelWithDebInfo); ZERL_SANITIZE=ON adds ASan and UBSan; ZERL_WERROR=ON makes warnings errors
# (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
"./tools/deps.sh"
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BUILD_TYPE"} -DZERL_SANITIZE="${ZERL_SANITIZE:-OFF}" -DZERL_WERROR="${ZERL_WERROR:-OFF}" >/dev/null
targets=()
if (($#)); then targets=(--target "$@"); fi
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
