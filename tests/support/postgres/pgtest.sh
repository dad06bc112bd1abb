#!/usr/bin/env bash
# Starts or stops the throw-away PostgreSQL server of a test run.
#
#   pgtest.sh start STATE_DIR   initdb + start on 127.0.0.1 at a free port; writes the
#                               port to STATE_DIR/port
#   pgtest.sh stop STATE_DIR    stops the server and removes its folder
#   pgtest.sh restart STATE_DIR [fast|immediate]
#                               stops the server (its clients are disconnected; immediate:
#                               at once, as a crash would, recovering at the start) and
#                               starts it again on the same port, for the tests of
#                               reconnecting
#
# The server's folder is /tmp/sup-pgtest.XXXXXX (the user "postgres" must be able to
# enter it; a build folder may not be). STATE_DIR/server names that folder and the folder's
# file "owner" names STATE_DIR, so that a start first removes a server that an earlier
# run left behind. Run as root, the server runs as the user "postgres" (runuser); run as
# any other user, it runs as that user. Its superuser is "postgres". Every role
# authenticates without a password from 127.0.0.1, except the members of the role
# "pw_users", which must give their password (scram-sha-256):
#   CREATE ROLE x LOGIN PASSWORD '...' IN ROLE pw_users
set -euo pipefail

action=${1:?start or stop}
state=${2:?state folder}
restart_mode=${3:-fast}
bindir=${SUP_PG_BINDIR:-/usr/lib/postgresql/15/bin}

as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Stops the server of one folder (if it runs) and removes the folder. The server is stopped at
# once (nothing of it is kept, so nothing needs a checkpoint). Its folder holds every database
# of the run, gigabytes on a long run, and deleting them takes the disk's time (tens of seconds
# on a busy machine): the folder is renamed out of the way and deleted in the background, so
# that the run ends when the server has stopped.
remove_server() {
  local dir=$1
  [[ -n $dir && -d $dir && $dir == /tmp/sup-pgtest.* ]] || return 0
  if [[ -f $dir/data/postmaster.pid ]]; then
    as_server_user "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  local gone
  gone=$(mktemp -u /tmp/sup-pgtest-gone.XXXXXX)
  if mv -T -- "$dir" "$gone" 2>/dev/null; then
    setsid rm -rf -- "$gone" </dev/null >/dev/null 2>&1 &
  else
    rm -rf -- "$dir"
  fi
}

remove_servers_of_state() {
  if [[ -f $state/server ]]; then
    remove_server "$(cat "$state/server")"
  fi
  local dir
  for dir in /tmp/sup-pgtest.*; do
    [[ -f $dir/owner && $(cat "$dir/owner") == "$state" ]] && remove_server "$dir"
  done
  rm -f "$state/port" "$state/server"
}

start() {
  mkdir -p "$state"
  state=$(cd "$state" && pwd)
  remove_servers_of_state

  local dir
  dir=$(mktemp -d /tmp/sup-pgtest.XXXXXX)
  echo "$state" >"$dir/owner"
  echo "$dir" >"$state/server"
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$dir"
  fi
  chmod 700 "$dir"

  if ! as_server_user "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
      --locale=C.UTF-8 --no-sync --no-instructions >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
  fi
  as_server_user tee "$dir/data/pg_hba.conf" >/dev/null <<'HBA'
local all all                 trust
host  all +pw_users 127.0.0.1/32  scram-sha-256
host  all all   127.0.0.1/32  trust
HBA

  # Each new database is written whole into the WAL (some 8 MB): a small WAL keeps the run's
  # disk use, and the time a restart's recovery takes, to a few checkpoints' worth.
  local attempt port
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    # Someone listens there already: try another port.
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    if as_server_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -s \
        -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c max_wal_size=96MB -c min_wal_size=32MB" \
        start; then
      "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres -d postgres \
        -c "CREATE ROLE pw_users NOLOGIN" >&2
      echo "$port" >"$state/port"
      echo "PostgreSQL test server on 127.0.0.1:$port ($dir)"
      return 0
    fi
    # Lost a race for the port: try another one; any other failure ends here.
    grep -q -e 'could not bind' -e 'Address already in use' "$dir/server.log" 2>/dev/null || break
  done
  cat "$dir/server.log" >&2 || true
  remove_server "$dir"
  rm -f "$state/server"
  exit 1
}

stop() {
  [[ -d $state ]] || exit 0
  state=$(cd "$state" && pwd)
  remove_servers_of_state
}

restart() {
  state=$(cd "$state" && pwd)
  local dir
  dir=$(cat "$state/server")
  [[ $restart_mode == fast || $restart_mode == immediate ]] ||
    { echo "restart: fast or immediate, not $restart_mode" >&2; exit 2; }
  as_server_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m "$restart_mode" -w -t 60 -s restart
}

case $action in
  start) start ;;
  stop) stop ;;
  restart) restart ;;
  *) echo "usage: $0 start|stop|restart STATE_DIR [fast|immediate]" >&2; exit 2 ;;
esac
