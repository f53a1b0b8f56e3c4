#!/usr/bin/env bash
# Builds the program (none of the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display Qt would only abort, and only after the build; a scripted run names its own
# platform (offscreen).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the window needs an X11 or Wayland desktop; to run a script without a window: QT_QPA_PLATFORM=offscreen ZERL_SCRIPT=FILE ./tools/run.sh" >&2
  exit 1
fi
"./tools/build.sh" myzerl
exec "${BUILD_DIR:-build}/myzerl" "$@"
