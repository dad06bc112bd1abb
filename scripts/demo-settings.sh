# The demo's workstation settings (client.ini), shared by the main job and the screenshots of
# docs/. Sourced, not run:
#   write_demo_settings FILE DATABASE PORT JOURNAL
write_demo_settings() {
  cat > "$1" <<INI
[database]
driver=sqlite
path=$2
[server]
host=127.0.0.1
port=$3
[session]
branch=0002
[regional]
decimal=,
thousands=.
dateSeparator=/
dateOrder=DMY
[journal]
path=$4
INI
}
