#!/bin/sh
# Renders every sound of the game; see sounds.py for the packages it needs and its options.
exec python3 "$(dirname "$0")/sounds.py" "$@"
