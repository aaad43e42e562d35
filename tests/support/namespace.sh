# Sourced by the tests that start the real program: runs the calling script
# again in a process namespace of its own, so that the program's "Fechar",
# which ends every copy of the program, reaches only the copies the test
# started. Returns at once inside the namespace; skips the test (77) where
# the machine gives none.
em_namespace_proprio() {
  [ -n "${PRAVOLIN_PIDNS:-}" ] && return 0
  export PRAVOLIN_PIDNS=1
  local self="$1"
  shift
  if unshare --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --pid --fork --mount-proc bash "$self" "$@"
  elif unshare --user --map-root-user --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --user --map-root-user --pid --fork --mount-proc bash "$self" "$@"
  fi
  echo "SKIP: this machine gives no process namespace; the test would end every 'pravolin' running here"
  exit 77
}
