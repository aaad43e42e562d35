# Starts a Firebird server on localhost for the server integration test and
# stops it afterwards, leaving the machine as it was found: a throw-away
# account with a random password, a throw-away database folder.
FB_INIT=/etc/init.d/firebird3.0
FB_SECURITY=/var/lib/firebird/3.0/system/security3.fdb
SERVIDOR_USUARIO=PRAVOLIN_TESTE
servidor_estava_ativo=0

servidor_ativo() { as_root "$FB_INIT" status >/dev/null 2>&1; }

# Runs isql on the security database with the server stopped, with a lock
# folder of its own so that /tmp/firebird keeps the server's owner.
servidor_sql_seguranca() {
  local lock; lock="$(mktemp -d)"
  as_root env FIREBIRD_LOCK="$lock" isql-fb -q -user SYSDBA "$FB_SECURITY" <<<"$1"
  as_root rm -rf "$lock"
}

servidor_iniciar() {
  if servidor_ativo; then servidor_estava_ativo=1; as_root "$FB_INIT" stop >/dev/null; fi
  local senha; senha="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
  servidor_sql_seguranca "create or alter user $SERVIDOR_USUARIO password '$senha'; commit; grant create database to user $SERVIDOR_USUARIO; commit;"
  as_root install -d -m 2770 -o firebird -g firebird /tmp/firebird
  as_root "$FB_INIT" start >/dev/null
  for _ in $(seq 1 50); do
    if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then break; fi
    sleep 0.2
  done
  SERVIDOR_PASTA="$(mktemp -d /tmp/pravolin-servidor.XXXXXX)"
  servidor_liberar_pasta "$SERVIDOR_PASTA"
  export PRAVOLIN_TEST_SERVER_DB="localhost:$SERVIDOR_PASTA/CONTROLE.FDB"
  export PRAVOLIN_TEST_SERVER_USER="$SERVIDOR_USUARIO"
  export PRAVOLIN_TEST_SERVER_PASSWORD="$senha"
  echo "== servidor Firebird em localhost:3050 (banco de teste em $SERVIDOR_PASTA)"
}

# The server's account writes its files there too.
servidor_liberar_pasta() {
  chmod 2770 "$1"
  as_root chgrp firebird "$1"
}

# A fresh folder under the server's folder for another run of the server test.
servidor_pasta_nova() {
  mkdir "$SERVIDOR_PASTA/$1"
  servidor_liberar_pasta "$SERVIDOR_PASTA/$1"
  export PRAVOLIN_TEST_SERVER_DB="localhost:$SERVIDOR_PASTA/$1/CONTROLE.FDB"
}

servidor_parar() {
  local rc=$?
  as_root "$FB_INIT" stop >/dev/null 2>&1 || true
  servidor_sql_seguranca "drop user $SERVIDOR_USUARIO; commit;" >/dev/null 2>&1 || true
  [ -n "${SERVIDOR_PASTA:-}" ] && as_root rm -rf "$SERVIDOR_PASTA"
  if [ "$servidor_estava_ativo" = 1 ]; then as_root "$FB_INIT" start >/dev/null || true; fi
  exit $rc
}
