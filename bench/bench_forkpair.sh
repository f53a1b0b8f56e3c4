#!/usr/bin/env bash
# Benchmark of the "Mac sound file" tab's sound fork pair with that tab on screen, offscreen and
# on Xvfb: "Translate" against cp and bare start-up, and "Play" per press: see
# bench_forkpair.py (--help).
exec python3 "$(dirname "$0")/bench_forkpair.py" "$@"
