#!/usr/bin/env bash
# Starts or stops the throwaway PostgreSQL server the tests run against:
#   pg-test-server.sh start STATE [OPTION...]
#                                   initdb into a new temporary folder, listen on
#                                   a Unix socket there and on 127.0.0.1 on a free
#                                   port, fsync on; writes the libpq connection
#                                   string to STATE (and the folder to STATE.dir)
#     --without-ssl                 the server speaks no SSL at all
#     --behind-link                 the server runs in a network namespace of its
#                                   own, reached over a virtual cable whose far end
#                                   `cut` unplugs; its TCP address is in FOLDER/address
#   pg-test-server.sh stop STATE    stops it and removes the folder
#   pg-test-server.sh kill STATE    ends it at once, as a crash would (no shutdown)
#   pg-test-server.sh restart STATE starts it again on the same folder and port
#   pg-test-server.sh cut STATE     unplugs the cable: packets vanish, nothing answers
#   pg-test-server.sh mend STATE    plugs it in again
# Unless --without-ssl, the server speaks SSL with a certificate for the name
# localhost alone (no IP address), signed by a CA made at start (FOLDER/ca.crt);
# FOLDER/other-ca.crt is a second CA that signed nothing of this server's. The
# login purso_ssl_only is refused over TCP without SSL.
# Run as root, the server runs as the unprivileged postgres user; --behind-link
# needs root.
set -euo pipefail
action=$1
state=$2
shift 2
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The namespace and the two ends of the cable of a server behind a link.
link_names() {
  local port=$1
  netns=purso-pg-$port
  near=pursoh$port
  far=pursof$port
}

run_server() {
  local dir=$1 port=$2 listen=127.0.0.1 inside=()
  if [ -f "$dir/address" ]; then
    listen=$(cat "$dir/address")
    link_names "$port"
    inside=(ip netns exec "$netns")
  fi
  [ "$(id -u)" -eq 0 ] && inside+=(runuser -u postgres --)
  "${inside[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=$listen -p $port -k $dir -c fsync=on -c max_connections=100" start >/dev/null
}

# A CA and the server's certificate it signs (for DNS:localhost only), a
# second CA that signs nothing; the CAs' keys are thrown away at once.
make_certificates() {
  local dir=$1 key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  local ca=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
  openssl req -x509 "${key[@]}" -days 2 -subj "/CN=Purso test CA" "${ca[@]}" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
  openssl req -x509 "${key[@]}" -days 2 -subj "/CN=Purso other CA" "${ca[@]}" \
    -keyout "$dir/other-ca.key" -out "$dir/other-ca.crt" 2>/dev/null
  openssl req -new "${key[@]}" -subj "/CN=localhost" \
    -keyout "$dir/data/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
    -CAcreateserial -days 2 -extfile "$dir/server.ext" -out "$dir/data/server.crt" 2>/dev/null
  rm -f "$dir/ca.key" "$dir/other-ca.key" "$dir/server.csr" "$dir/server.ext" "$dir/ca.srl"
  chmod 0600 "$dir/data/server.key"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir/data/server.key" "$dir/data/server.crt"
  printf "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n" >> "$dir/data/postgresql.conf"
  # The first matching line decides: this login over TCP without SSL is turned away.
  local rules
  rules=$(cat "$dir/data/pg_hba.conf")
  printf 'hostnossl all purso_ssl_only all reject\n%s\n' "$rules" > "$dir/data/pg_hba.conf"
}

# A namespace of the server's own and a virtual cable to it, on addresses of
# the range kept for network tests (198.18.0.0/15), one /30 for each port.
make_link() {
  local dir=$1 port=$2 block
  link_names "$port"
  block=$((port % 32768 * 4))
  local net=198.$((18 + block / 65536)).$((block / 256 % 256))
  local last=$((block % 256))
  ip netns add "$netns"
  ip link add "$near" type veth peer name "$far" netns "$netns"
  ip addr add "$net.$((last + 1))/30" dev "$near"
  ip link set "$near" up
  ip -n "$netns" addr add "$net.$((last + 2))/30" dev "$far"
  ip -n "$netns" link set "$far" up
  ip -n "$netns" link set lo up
  echo "$net.$((last + 2))" > "$dir/address"
  # The near end's logins, as over 127.0.0.1.
  printf 'host all all %s/32 scram-sha-256\n' "$net.$((last + 1))" >> "$dir/data/pg_hba.conf"
}

case "$action" in
start)
  ssl=1 link=0
  for option in "$@"; do
    case "$option" in
    --without-ssl) ssl=0 ;;
    --behind-link) link=1 ;;
    *) echo "unknown option $option" >&2; exit 2 ;;
    esac
  done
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
  [ "$ssl" -eq 1 ] && make_certificates "$dir"
  [ "$link" -eq 1 ] && make_link "$dir" "$port"
  run_server "$dir" "$port"
  printf 'host=%s port=%s user=purso_admin dbname=postgres\n' "$dir" "$port" > "$state"
  ;;
stop)
  [ -f "$state.dir" ] || exit 0
  dir=$(cat "$state.dir")
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  if [ -f "$dir/address" ]; then
    link_names "$(cat "$dir/port")"
    ip netns del "$netns" 2>/dev/null || true # takes the cable with it
  fi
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
cut | mend)
  dir=$(cat "$state.dir")
  link_names "$(cat "$dir/port")"
  # The far end down: the near end still sends, the packets are dropped on
  # the way and no answer, no acknowledgement, no reset comes back.
  ip -n "$netns" link set "$far" "$([ "$action" = cut ] && echo down || echo up)"
  if [ "$action" = mend ]; then
    # The addresses the cut left unresolved are looked up afresh, and the
    # cable counts as plugged in once the server's port answers through it.
    ip neigh flush dev "$near"
    ip -n "$netns" neigh flush dev "$far"
    address=$(cat "$dir/address") port=$(cat "$dir/port")
    for _ in $(seq 100); do
      timeout 1 bash -c "exec 3<>/dev/tcp/$address/$port" 2>/dev/null && break
      sleep 0.1
    done
  fi
  ;;
*)
  echo "usage: $0 start|stop|kill|restart|cut|mend STATE" >&2
  exit 2
  ;;
esac
