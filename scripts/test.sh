#!/usr/bin/env bash
# Builds the sanitizer preset and runs every test (PostgreSQL included: the tests start
# their own server on 127.0.0.1); runs the tests that wait on files, clocks or the network
# three more times in random order; then builds the optimised preset, the build buyers run, and
# runs every test on it too. Arguments go to the first run of the tests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan "$@"
ctest --preset asan --label-regex '^timing$' --schedule-random --repeat until-fail:3
cmake --preset release
cmake --build --preset release
ctest --preset release
