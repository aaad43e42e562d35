#!/usr/bin/env bash
# Starts the program as a user would: login window, one click on
# "Acessar Sistema", the main window filling the screen, "Fechar" ending every
# copy with exit code 0; the login window's "X"; an unreachable database.
set -u
PRAVOLIN="$1"
CLI="$2"
SELF="$(readlink -f "$0")"

source "$(dirname "$SELF")/../support/namespace.sh"
em_namespace_proprio "$SELF" "$@"
if [ -z "${PRAVOLIN_X:-}" ]; then
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null ||
    { echo "FAIL: xvfb-run, xdotool and xprop (x11-utils) are needed"; exit 1; }
  export PRAVOLIN_X=1
  # not exec: inside the namespace this shell is process 1, and xvfb-run must not be
  xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' bash "$SELF" "$@"
  exit $?
fi

# Lock files of its own: the copies it ends are ended in the middle of their
# work, and their process numbers mean nothing outside this namespace.
export FIREBIRD_LOCK="$(mktemp -d)"
# In the sanitizer build: the leak checker cannot trace threads inside this
# process namespace (it crashes there); the other tests check for leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"; fi

passed=0
failed=0
ok() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }
check() { if eval "$2"; then ok "$1"; else fail "$1"; fi; }

# A home of its own for each copy: its settings and its database.
new_home() {
  local h; h="$(mktemp -d)"
  mkdir -p "$h/.config/pravolin"
  echo "$h"
}
with_home() { local h="$1"; shift; HOME="$h" XDG_CONFIG_HOME="$h/.config" "$@"; }
# Starts the program in the background; $! is then the program's own process.
start_in() { env HOME="$1" XDG_CONFIG_HOME="$1/.config" "$PRAVOLIN" & }

# Visible windows of a process, waiting up to 15 s for at least N of them.
windows_of() {
  local pid="$1" n="${2:-1}" ids
  for _ in $(seq 1 150); do
    ids="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)"
    if [ "$(echo "$ids" | grep -c .)" -ge "$n" ]; then echo "$ids"; return 0; fi
    sleep 0.1
  done
  echo "$ids"
  return 1
}
geometry() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/{printf "%s ", $2}' | sed 's/ $//'; }
wait_exit() {  # pid [tenths of a second, 150] -> exit code, or 124 after that long
  for _ in $(seq 1 "${2:-150}"); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1"; return $?; fi
    sleep 0.1
  done
  return 124
}
click() { xdotool mousemove "$1" "$2" click 1; }
# Whether a window carries the icon the window system shows in title bars
# and the task bar, with the picture drawn for 16 pixels among its sizes.
has_icon() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (16 x 16)'; }
window_at() {  # pid, "x y width height", tenths of a second -> that run's window standing there, or nothing
  local found="" w
  for _ in $(seq 1 "$3"); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      [ "$(geometry "$w")" = "$2" ] && found="$w"
    done
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
LOGIN_AT="317 132 626 409"
MAIN_AT="0 0 1280 1024"
# The marks a run keeps in ~/Pravolin while it has the database open.
marks_in() { ls -A "$1/Pravolin" 2>/dev/null | grep '^\.banco-aberto-' || true; }
wait_mark() {  # home -> 0 once a mark is there, 1 after 15 s
  for _ in $(seq 1 150); do [ -n "$(marks_in "$1")" ] && return 0; sleep 0.1; done
  return 1
}

# --- login, main window, "Fechar" ends both copies with code 0
A="$(new_home)"; B="$(new_home)"
# A's automatic backup is on, as a new installation's; its reminder is off
# (a backup is made at once below, so that there is nothing to remind of).
printf '[Backup]\nLembreteDias=0\n' > "$A/.config/pravolin/Arquivo.ini"
with_home "$A" "$CLI" criar-banco >/dev/null
with_home "$B" "$CLI" criar-banco >/dev/null
start_in "$A"; PA=$!
login="$(windows_of "$PA" | head -n1)"
check "the login window stands at 317,132 with 626x409" '[ "$(geometry "$login")" = "$LOGIN_AT" ]'
sleep 0.5
check "the login window carries the program's icon (_NET_WM_ICON)" 'has_icon "$login"'
click $((317 + 362 + 100)) $((132 + 233 + 20))   # "Acessar Sistema"
main="$(window_at "$PA" "$MAIN_AT" 50)"
if [ -z "$main" ]; then  # a click that came before the window took input is given again
  click $((317 + 362 + 100)) $((132 + 233 + 20))
  main="$(window_at "$PA" "$MAIN_AT" 100)"
fi
check "one click on Acessar Sistema opens the main window filling the screen" '[ -n "$main" ]'
check "the main window carries the program's icon too" '[ -n "$main" ] && has_icon "$main"'
start_in "$B"; PB=$!   # a second copy, waiting at its login window
windows_of "$PB" >/dev/null
import -window root "${PRAVOLIN_SHOTS:-/tmp}/pravolin-principal.png" 2>/dev/null || true
click $((1280 - 48 + 20)) 29   # "Fechar"
wait_exit "$PA" 900; codeA=$?
wait_exit "$PB"; codeB=$?
check "Fechar ends the program with exit code 0 (got $codeA)" '[ "$codeA" = 0 ]'
auto="$(ls "$A/Pravolin/BACKUP/automatico/" 2>/dev/null | grep -E '^AUTO-[0-9]{8}-[0-9]{6}\.gbk$' || true)"
check "Fechar made the automatic backup of the new database first, with its check file" \
  '[ "$(echo "$auto" | grep -c .)" = 1 ] && [ -f "$A/Pravolin/BACKUP/automatico/$auto.conferencia" ]'
check "Fechar ends the other copy too, with exit code 0 (got $codeB)" '[ "$codeB" = 0 ]'
check "both orderly ends take their marks of the open database with them" '[ -z "$(marks_in "$A")$(marks_in "$B")" ]'

# --- the login window's X ends the program normally
start_in "$A"; PA=$!
windows_of "$PA" >/dev/null
click $((317 + 582 + 22)) $((132 + 22))   # "X"
wait_exit "$PA"; code=$?
check "closing the login window ends the program normally (got $code)" '[ "$code" = 0 ]'
check "and takes its mark of the open database with it" '[ -z "$(marks_in "$A")" ]'

# --- a run killed with the database open leaves its mark; the next start
# checks the database (sound: nothing to say), opens it, and the mark goes
start_in "$A"; PA=$!
windows_of "$PA" >/dev/null
check "a run with its database open keeps a mark" 'wait_mark "$A"'
kill -KILL "$PA"; wait "$PA" 2>/dev/null
dead="$(marks_in "$A")"
check "a killed run leaves its mark behind" '[ -n "$dead" ]'
start_in "$A"; PA=$!
# The check's progress window may come first.
login="$(window_at "$PA" "$LOGIN_AT" 300)"
check "after the check of a sound database the login window comes up" '[ -n "$login" ]'
sleep 0.5
check "the dead run's mark is gone, the new run's is there" 'wait_mark "$A" && [ "$(marks_in "$A")" != "$dead" ]'
click $((317 + 582 + 22)) $((132 + 22))
wait_exit "$PA"; code=$?
check "and it closes normally (got $code), taking its mark" '[ "$code" = 0 ] && [ -z "$(marks_in "$A")" ]'

# --- an unreachable database: the error box, and the login window all the same
C="$(new_home)"
printf '[Configuracoes]\nCaminhoBD=%s/nao/existe/CONTROLE.FDB\n' "$C" > "$C/.config/pravolin/Arquivo.ini"
start_in "$C"; PC=$!
# The login window's show step opens the database: the box comes first.
box="$(windows_of "$PC" | head -n1)"
check "the error box shows when the login window opens" '[ -n "$box" ] && [ "$(geometry "$box")" != "$LOGIN_AT" ]'
import -window root "${PRAVOLIN_SHOTS:-/tmp}/pravolin-erro.png" 2>/dev/null || true
xdotool key Return
shown="$(window_at "$PC" "$LOGIN_AT" 50)"
check "after the box the login window is shown all the same" '[ -n "$shown" ]'
click $((317 + 582 + 22)) $((132 + 22))
wait_exit "$PC"; code=$?
check "and it still closes normally (got $code)" '[ "$code" = 0 ]'

rm -rf "$A" "$B" "$C" "$FIREBIRD_LOCK"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
