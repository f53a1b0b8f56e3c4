#!/usr/bin/env bash
# Benchmark of both conversions with the "PC sound file" tab on screen, offscreen and on Xvfb,
# against cp and bare start-up: see bench_conversions.py (--help).
exec python3 "$(dirname "$0")/bench_conversions.py" "$@"
