#!/usr/bin/env bash
# Builds the sanitizer preset and runs every test (PostgreSQL included: the tests start
# their own server on 127.0.0.1).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan "$@"
