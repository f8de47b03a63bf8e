#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server the tests run against:
#   pg-test-server.sh start STATE   initdb into a new temporary folder, listen on
#                                   a Unix socket there and on 127.0.0.1 on a free
#                                   port, fsync on; writes the libpq connection
#                                   string to STATE (and the folder to STATE.dir)
#   pg-test-server.sh stop STATE    stops it and removes the folder
#   pg-test-server.sh kill STATE    ends it at once, as a crash would (no shutdown)
#   pg-test-server.sh restart STATE starts it again on the same folder and port
# Run as root, the server runs as the unprivileged postgres user.
set -euo pipefail
action=$1
state=$2
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

run_server() {
  local dir=$1 port=$2
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=on -c max_connections=100" start >/dev/null
}

case "$action" in
start)
  dir=$(mktemp -d /tmp/purso-pg-XXXXXX)
  echo "$dir" > "$state.dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  chmod 0755 "$dir"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf 'purso-admin-secret\n' > "$dir/admin-password"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir/admin-password"
  as_owner "$bin/initdb" -D "$dir/data" -U purso_admin --pwfile="$dir/admin-password" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  echo "$port" > "$dir/port"
  run_server "$dir" "$port"
  printf 'host=%s port=%s user=purso_admin dbname=postgres\n' "$dir" "$port" > "$state"
  ;;
stop)
  [ -f "$state.dir" ] || exit 0
  dir=$(cat "$state.dir")
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$state" "$state.dir"
  ;;
kill)
  dir=$(cat "$state.dir")
  # SIGKILL to the postmaster and every backend, the way a power cut ends them.
  postmaster=$(head -1 "$dir/data/postmaster.pid")
  backends=$(pgrep -P "$postmaster" || true)
  kill -KILL "$postmaster" $backends 2>/dev/null || true
  while kill -0 "$postmaster" 2>/dev/null; do sleep 0.05; done
  ;;
restart)
  dir=$(cat "$state.dir")
  run_server "$dir" "$(cat "$dir/port")"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
