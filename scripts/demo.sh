#!/usr/bin/env bash
# The main job: builds what is missing, creates the demo database and a folder of suppliers'
# answers, starts the application server on 127.0.0.1 and opens the desktop host with the
# import screen on that folder. Without a display, the headless front end imports the folder
# instead and prints what the screen would show. Stopping the host stops the server.
set -euo pipefail
if [[ "${1:-}" == "--help" || "${1:-}" == "-h" ]]; then
  cat <<'USAGE'
usage: bash scripts/demo.sh [sup-host options]
  Creates the demo database and folder in $SUP_DEMO_DIR (default:
  ~/.local/share/sup/compras-demo), starts the application server and opens the desktop host
  (the headless front end without a display). A folder left by an earlier demo (it holds the
  demo's marker file) is made anew; any other folder that is not empty is never touched.
USAGE
  exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/demo-settings.sh"

# The demo's folder is removed and made anew only when an earlier demo made it: it holds the
# marker below. A folder of anything else (SUP_DEMO_DIR pointed at real files) is left alone.
work="${SUP_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/sup/compras-demo}"
marker=".sup-compras-demo"
if [[ -L "$work" || (-e "$work" && ! -d "$work") ]]; then
  echo "error: $work is not a folder; the demo does not touch it (set SUP_DEMO_DIR to another place)." >&2
  exit 1
elif [[ -d "$work" && ! -f "$work/$marker" && -n "$(ls -A -- "$work")" ]]; then
  echo "error: $work is not empty and was not made by the demo (no $marker in it); it is left as it is" \
    "(set SUP_DEMO_DIR to another place)." >&2
  exit 1
fi
# One demo at a time in a folder: a second one would remove the running demo's folder and
# database. The lock lies beside the folder (the folder itself is made anew) and is held, by
# this script and the server and host it starts, until the demo ends.
parent=$(dirname -- "$work")
mkdir -p -- "$parent"
exec 9>>"$parent/.$(basename -- "$work").lock"
if ! flock -n 9; then
  echo "error: a demo is running in $work already; close its host (or stop that demo) first," \
    "or set SUP_DEMO_DIR to another place." >&2
  exit 1
fi
if [[ -d "$work" && -f "$work/$marker" ]]; then
  rm -rf -- "$work"
fi
mkdir -p -- "$work"
: > "$work/$marker"

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sup-host sup03300 sup03310 sup-headless sup-appserver sup-demo

bin="$root/build/release/bin"
database="$work/compras.sqlite"
answers="$work/cotacoes"
echo "Demo database and suppliers' answers in $work"
"$bin/sup-demo" "$answers" "$database" >/dev/null

"$bin/sup-appserver" --database "sqlite:$database" --port 0 --port-file "$work/appserver.port" \
  2>"$work/appserver.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s "$work/appserver.port" ]] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/appserver.log" >&2; exit 1; }
  sleep 0.1
done
port=$(cat "$work/appserver.port")
echo "Application server listening on 127.0.0.1:$port (log: $work/appserver.log)"

write_demo_settings "$work/client.ini" "$database" "$port" "$work/importacoes.jsonl"

cd "$answers"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  # The quotation map opens behind the import screen and fills in when the buyer comes back
  # to it after the import.
  "$bin/sup-host" --settings "$work/client.ini" --open SUP03310 --open SUP03300 "$@"
else
  echo "No display: importing the folder with the headless front end."
  echo "(To see the screen, run this script from a desktop session; for a picture of it without one:"
  echo " xvfb-run -a -s '-screen 0 1280x720x24' bash scripts/demo.sh --screenshot /tmp/tela.png)"
  status=0
  "$bin/sup-headless" import --settings "$work/client.ini" "$answers" || status=$?
  echo "Files after the import:"
  ls -1 "$answers"
  # 1 means the run listed error lines, which the demo folder is made to show.
  [[ $status -le 1 ]] || exit "$status"
  echo "The quotation map of the demo region 012:"
  "$bin/sup-headless" compare --settings "$work/client.ini" --region 012
fi
