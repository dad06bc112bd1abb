#!/usr/bin/env bash
# Makes the screenshots of docs/ on a virtual display of 1366 x 768, the host maximised, as a
# buyer sees the screen: the idle screen on the demo folder, the screen half-way through a run
# (the import service answered slowly through a delaying proxy), the screen after importing
# the whole folder, the result window of that import and the map of its region; then the idle
# screen on a desk of 1024 x 768. Then, on the offscreen platform, the map opened on a request and
# the answers window, as the round trip test with a request leaves them (three suppliers asked,
# two answers imported, one of them written by LibreOffice).
#
#   bash scripts/docs-screenshots.sh [BUILD_BIN_DIR]     (default: build/release/bin)
#
# Needs Xvfb and xdotool (apt-get install xvfb xdotool); takes about half a minute.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/release/bin}
source "$root/scripts/demo-settings.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/compras-demo.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/sup-demo" "$work/cotacoes" "$work/compras.sqlite" >/dev/null
"$bin/sup-appserver" --database "sqlite:$work/compras.sqlite" --port 0 --port-file "$work/port" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done

# The import service's answers, each held back three seconds.
python3 - "$(cat "$work/port")" "$work/slow.port" <<'PY' &
import http.server, sys, time, urllib.request
target = int(sys.argv[1])
class Slow(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        if b"ImportarPedCol" in body:
            time.sleep(3)
        request = urllib.request.Request(f"http://127.0.0.1:{target}{self.path}", body, dict(self.headers))
        with urllib.request.urlopen(request) as answer:
            data = answer.read()
            self.send_response(answer.status)
            self.send_header("Content-Type", answer.headers["Content-Type"])
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
open(sys.argv[2], "w").write(str(server.server_port))
server.serve_forever()
PY
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/slow.port" ]] && break; sleep 0.1; done

settings() {
  write_demo_settings "$work/client.ini" "$work/compras.sqlite" "$1" "$work/importacoes.jsonl"
}

# A display of the size of a common desk; the host maximised on it, as a buyer has it.
display() {
  Xvfb ":$1" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$1"
  sleep 1
}
display 71 1366x768

# The import screen's positions on that display (the host maximised, no window manager):
# the screen stands where its form puts it.
first_file="490 247"; fourth_file="490 295"; import_button="1147 225"

host() {
  local shot=$1 delay=$2
  shift 2
  (cd "$work/cotacoes" && "$bin/sup-host" --settings "$work/client.ini" --maximized --screenshot "$shot" \
    --screenshot-delay "$delay" "${@:---open=SUP03300}" >/dev/null 2>&1) &
  host_pid=$!
  sleep 3
}

# Closes a top-level window by its title through its "Fechar" button, at its bottom right.
close_window() {
  local id x y w h
  id=$(xdotool search --name "$1" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$X; y=$Y; w=$WIDTH; h=$HEIGHT
  xdotool mousemove $((x + w - 50)) $((y + h - 22)) click 1
}

# Idle, on the demo folder.
settings "$(cat "$work/port")"
host "$root/docs/screenshot.png" 1500
wait "$host_pid" || true

# Half-way: four files, each answered after three seconds; taken while the third is sent.
settings "$(cat "$work/slow.port")"
host "$root/docs/screenshot-running.png" 11000
xdotool mousemove $first_file click 1 mousemove $fourth_file keydown shift click 1 keyup shift
xdotool mousemove $import_button click 1
wait "$host_pid" || true

# The whole folder: the two workbooks that do not convert each show their message box, then
# the result window opens. Once with the result window, once after closing it.
settings "$(cat "$work/port")"
for shot in result import; do
  rm -rf "$work/cotacoes"
  "$bin/sup-demo" "$work/cotacoes" >/dev/null
  host "$root/docs/screenshot-$shot.png" 9000
  xdotool mousemove $first_file click 1 key ctrl+a mousemove $import_button click 1
  for _ in 1 2; do sleep 2; xdotool key Return; done
  if [[ $shot == import ]]; then sleep 1; close_window "Resultado da import"; fi
  wait "$host_pid" || true
done

# The map of the region just imported.
host "$root/docs/screenshot-map.png" 4000 --open=SUP03310
wait "$host_pid" || true
echo "docs/screenshot.png, -running.png, -result.png, -import.png and -map.png written (1366 x 768)"

# The smallest desk: the import screen moved into sight, its column of buttons whole.
display 72 1024x768
rm -rf "$work/cotacoes"
"$bin/sup-demo" "$work/cotacoes" >/dev/null
host "$root/docs/screenshot-1024.png" 1500
wait "$host_pid" || true
echo "docs/screenshot-1024.png written (1024 x 768)"

QT_QPA_PLATFORM=offscreen SUP_DOCS_PICTURES="$root/docs" \
  "$bin/roundtrip_request_record_test" --gtest_filter='*TheMapOfARequest*/SQLite' >/dev/null 2>&1
echo "docs/request-map.png and docs/request-answers.png written"
