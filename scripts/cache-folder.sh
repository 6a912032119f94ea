#!/bin/sh
# Prints the folder that holds what scripts/setup.sh fetches (the JUCE
# sources and the VST3 validator): $LARCHMERE_CACHE when it is set, else
# ~/.cache/larchmere. The one definition of that folder: scripts/common.sh
# (and so every script) and cmake/Juce.cmake ask this script for it.
printf '%s\n' "${LARCHMERE_CACHE:-$HOME/.cache/larchmere}"
