#!/usr/bin/env bash
# Benchmark of "Extract as WAVEs" and "Repack from WAVEs" with the "PC sound file" tab on
# screen, offscreen and on Xvfb, against cp -r, cat and bare start-up: see bench_waves.py (--help).
exec python3 "$(dirname "$0")/bench_waves.py" "$@"
