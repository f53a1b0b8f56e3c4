#!/usr/bin/env bash
# Benchmark of "Extract as MAC-snd" with the "PC sound file" tab on screen, offscreen and on Xvfb,
# against cp -a of the folder it wrote and bare start-up: see bench_sys7_export.py (--help).
exec python3 "$(dirname "$0")/bench_sys7_export.py" "$@"
