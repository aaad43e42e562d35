# Shared by scripts/run and scripts/test: package installation and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The folders of the two presets of CMakePresets.json: the program, and the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD="${PRAVOLIN_BUILD:-$ROOT/build}"
BUILD_ASAN="${PRAVOLIN_BUILD_ASAN:-$ROOT/build-asan}"

BUILD_PACKAGES=(cmake ninja-build g++ ccache dpkg-dev pkg-config qt6-base-dev qt6-translations-l10n
  libsodium-dev firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  fonts-open-sans fonts-liberation2 fonts-dejavu-core fonts-wine xdg-utils)
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(firebird3.0-server xvfb xauth xdotool imagemagick poppler-utils desktop-file-utils appstream "${PACKAGE_PACKAGES[@]}")

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of the list that are missing.
install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== instalando pacotes: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Compilations are kept by ccache: a later build, also in another clone of
# the repository (paths taken relative to its root), compiles only what
# changed.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true

# The program is built with Debian's hardening flags, all of them
# (dpkg-buildflags), and the stack clash and control flow protections the
# compiler has; the sanitizer build keeps its own flags.
hardening_flags() {
  local what="$1"
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$what"
}

# Configures and builds a preset (default when none is given) in its folder.
build() {
  local preset="${1:-default}" dir="${2:-$BUILD}" flags=()
  if [ "$preset" = default ]; then
    local extra="-fstack-clash-protection"
    [ "$(dpkg --print-architecture)" = amd64 ] && extra="$extra -fcf-protection"
    flags=(-DCMAKE_CXX_FLAGS="$(hardening_flags CPPFLAGS) $(hardening_flags CXXFLAGS) $extra"
           -DCMAKE_EXE_LINKER_FLAGS="$(hardening_flags LDFLAGS)"
           -DCMAKE_SHARED_LINKER_FLAGS="$(hardening_flags LDFLAGS)")
  fi
  cmake -S "$ROOT" --preset "$preset" -B "$dir" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
