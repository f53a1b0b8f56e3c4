#!/usr/bin/env bash
# Start-up benchmark, offscreen and on Xvfb: see startup.py (--help).
exec python3 "$(dirname "$0")/startup.py" "$@"
