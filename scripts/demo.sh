#!/usr/bin/env bash
# The main job: builds what is missing, then opens the desktop host with the import screen
# on the embedded default (the demo SQLite database in the user's data folder).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sup-host sup03300

bin="$root/build/release/bin"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat <<MSG
No display here. To see the desktop host, run it under a virtual display:
  xvfb-run -a -s "-screen 0 1400x800x24" $bin/sup-host --open SUP03300
or run this script from a desktop session.
MSG
  exit 0
fi
exec "$bin/sup-host" --open SUP03300
