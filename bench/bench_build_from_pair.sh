#!/usr/bin/env bash
# Benchmark of "Create new 'CC Sounds'..." from the sound fork pair, offscreen and on Xvfb,
# against cp: see bench_build_from_pair.py (--help).
exec python3 "$(dirname "$0")/bench_build_from_pair.py" "$@"
