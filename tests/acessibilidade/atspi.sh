#!/usr/bin/env bash
# Runs leitor.py against the real program: a virtual X display, a D-Bus
# session with its accessibility bus, and a process namespace of its own, so
# that the program's "Fechar", which ends every copy, reaches only this one.
set -u
SELF="$(readlink -f "$0")"
HERE="$(dirname "$SELF")"

source "$HERE/../support/namespace.sh"
em_namespace_proprio "$SELF" "$@"
# Debian's Python, which has the accessibility bindings (another python3 may
# come first on the PATH).
PYTHON=/usr/bin/python3
for need in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher "$PYTHON"; do
  command -v "$need" >/dev/null || { echo "FAIL: $need is needed (xvfb, dbus, at-spi2-core)"; exit 1; }
done
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi is needed"; exit 1; }

export FIREBIRD_LOCK="$(mktemp -d)"
# The leak checker cannot trace threads inside this process namespace.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"; fi
xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' dbus-run-session -- "$PYTHON" "$HERE/leitor.py" "$@"
code=$?
rm -rf "$FIREBIRD_LOCK"
exit $code
