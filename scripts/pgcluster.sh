#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster:
#   scripts/pgcluster.sh COMMAND [ARGS...]
# The cluster lives in a temporary folder, listens on 127.0.0.1 (and 127.0.0.2) at a free port only, and is stopped and
# removed when the command ends, also when it fails or is interrupted. The command sees
#   JXC_PG_URL=postgresql://jxc@127.0.0.1:PORT/postgres   (a superuser, no password: trust from 127.0.0.1)
# Other roles need a password (scram-sha-256), so wrong-password paths can be tried.
# The cluster offers TLS with a certificate for localhost and 127.0.0.1 signed by a CA of its own; it also
# listens on 127.0.0.2, a name the certificate does not hold. The command sees
#   JXC_PG_SSL_CA=...        the CA certificate that signed the server's
#   JXC_PG_SSL_OTHER_CA=...  a CA certificate that signed nothing of the server's
# The cluster runs without fsync (the tests need no durability); JXC_PG_FSYNC=on makes it sync its commits
# as a real server does (benchmarks).
# Without PostgreSQL the command runs alone, after one line saying so; its exit status is the command's.
set -uo pipefail

PGBIN="${PGBIN:-}"
if [ -z "$PGBIN" ]; then
  for v in 17 16 15; do
    [ -x "/usr/lib/postgresql/$v/bin/initdb" ] && { PGBIN="/usr/lib/postgresql/$v/bin"; break; }
  done
fi
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
  echo "PostgreSQL is not installed: the server variants of the tests are skipped."
  exec "$@"
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

DIR="$(mktemp -d /tmp/jxc-pg.XXXXXX)"
chmod 755 "$DIR"
[ "$(id -u)" -eq 0 ] && chown postgres: "$DIR"
DATA="$DIR/data"
LOG="$DIR/server.log"

cleanup() {
  if [ -f "$DATA/postmaster.pid" ]; then
    as_owner "$PGBIN/pg_ctl" -D "$DATA" -m immediate -w stop >/dev/null 2>&1
  fi
  rm -rf "$DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
    echo $((20000 + RANDOM % 20000))
}

if ! as_owner "$PGBIN/initdb" -D "$DATA" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust \
      --auth-host=scram-sha-256 >"$DIR/initdb.log" 2>&1; then
  cat "$DIR/initdb.log" >&2
  echo "PostgreSQL cluster could not be created: the server variants of the tests are skipped."
  "$@"
  exit $?
fi
# The test role connects from 127.0.0.1 without a password; every other role needs one.
as_owner sh -c "printf 'local all all trust\nhost all jxc 127.0.0.1/32 trust\nhost all all 127.0.0.1/32 scram-sha-256\n' > '$DATA/pg_hba.conf'"

# TLS: a CA, the server's certificate signed by it, and a second CA that signed nothing here.
SSL="$DIR/ssl"
SSL_OPTS=""
mkdir -p "$SSL"
if command -v openssl >/dev/null &&
   openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=jxc test CA" \
     -keyout "$SSL/ca.key" -out "$SSL/ca.crt" >/dev/null 2>&1 &&
   openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=jxc other CA" \
     -keyout "$SSL/other-ca.key" -out "$SSL/other-ca.crt" >/dev/null 2>&1 &&
   openssl req -new -newkey rsa:2048 -nodes -subj "/CN=localhost" \
     -keyout "$SSL/server.key" -out "$SSL/server.csr" >/dev/null 2>&1 &&
   printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$SSL/san.ext" &&
   openssl x509 -req -in "$SSL/server.csr" -CA "$SSL/ca.crt" -CAkey "$SSL/ca.key" -CAcreateserial -days 2 \
     -extfile "$SSL/san.ext" -out "$SSL/server.crt" >/dev/null 2>&1; then
  cp "$SSL/server.crt" "$SSL/server.key" "$DATA/"
  chmod 600 "$DATA/server.key"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$DATA/server.crt" "$DATA/server.key"
  SSL_OPTS="-c ssl=on -c ssl_cert_file=server.crt -c ssl_key_file=server.key"
  export JXC_PG_SSL_CA="$SSL/ca.crt" JXC_PG_SSL_OTHER_CA="$SSL/other-ca.crt"
else
  echo "openssl could not make the test certificates: the cluster runs without TLS."
fi

started=0
for attempt in 1 2 3 4 5; do
  PORT="$(free_port)"
  if as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 30 \
       -o "-c listen_addresses=127.0.0.1,127.0.0.2 -p $PORT $SSL_OPTS -c unix_socket_directories='$DIR' -c fsync=${JXC_PG_FSYNC:-off} -c max_connections=200" \
       start >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ "$started" -ne 1 ]; then
  cat "$LOG" >&2 2>/dev/null
  echo "PostgreSQL cluster did not start: the server variants of the tests are skipped."
  "$@"
  exit $?
fi
as_owner "$PGBIN/psql" -h "$DIR" -p "$PORT" -U postgres -d postgres -qAt \
  -c "create role jxc login superuser" >/dev/null

export JXC_PG_URL="postgresql://jxc@127.0.0.1:$PORT/postgres"
export PATH="$PGBIN:$PATH"  # pg_dump and pg_restore of the same release as the server
echo "PostgreSQL $("$PGBIN/postgres" -V | awk '{print $3}') test cluster on 127.0.0.1:$PORT"
"$@"
