#!/usr/bin/env bash
# Both programs answer --version and --help without a display, a database or
# a configuration: nothing is created in the user's folders.
set -u
PRAVOLIN="$1"
CLI="$2"
VERSION="$3"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
failed=0
ok() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failed=1; }

run() {  # program, argument: prints its output, returns its exit code
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" 2>&1
}

out="$(run "$PRAVOLIN" --version)"; rc=$?
[ $rc -eq 0 ] && [ "$out" = "Pravolin $VERSION" ] && ok "pravolin --version" || fail "pravolin --version: exit $rc, '$out'"
out="$(run "$PRAVOLIN" --help)"; rc=$?
[ $rc -eq 0 ] && grep -q '^Uso: pravolin ' <<<"$out" && grep -q -- '--version' <<<"$out" && ok "pravolin --help" \
  || fail "pravolin --help: exit $rc, '$out'"
out="$(run "$CLI" --version)"; rc=$?
[ $rc -eq 0 ] && [ "$out" = "pravolin-cli $VERSION" ] && ok "pravolin-cli --version" || fail "pravolin-cli --version: exit $rc, '$out'"
out="$(run "$CLI" --help)"; rc=$?
[ $rc -eq 0 ] && grep -q '^Uso: pravolin-cli ' <<<"$out" && ok "pravolin-cli --help" || fail "pravolin-cli --help: exit $rc, '$out'"

left="$(find "$home" -mindepth 1 | head -5)"
[ -z "$left" ] && ok "nothing created in HOME" || fail "created: $left"
exit $failed
