# Shared by scripts/run and scripts/test: package installation and the build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The folders of the two presets of CMakePresets.json: the program, and the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD="${PRAVOLIN_BUILD:-$ROOT/build}"
BUILD_ASAN="${PRAVOLIN_BUILD_ASAN:-$ROOT/build-asan}"

BUILD_PACKAGES=(cmake ninja-build g++ ccache dpkg-dev pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libsodium-dev firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  fonts-open-sans fonts-liberation2 fonts-dejavu-core fonts-wine xdg-utils)
PACKAGE_PACKAGES=(dpkg-dev debhelper build-essential file)
# systemd gives systemd-analyze, which checks the backup timer's units; without
# systemd-sysv it does not become the init, and where systemd is not running
# its installation starts no service.
TEST_PACKAGES=(firebird3.0-server xvfb xauth xdotool x11-utils imagemagick poppler-utils desktop-file-utils appstream lintian devscripts systemd
  at-spi2-core python3-pyatspi dbus "${PACKAGE_PACKAGES[@]}")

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

# The program is built with the package's flags (debian/rules): Debian's
# hardening flags, all of them, and the stack clash and control flow
# protections; the sanitizer build keeps its own flags.
hardening_flags() {
  make -s -C "$ROOT" -f debian/rules "print-$1"
}

# Configures and builds a preset (default when none is given) in its folder.
build() {
  local preset="${1:-default}" dir="${2:-$BUILD}" flags=()
  if [ "$preset" = default ]; then
    flags=(-DCMAKE_CXX_FLAGS="$(hardening_flags CPPFLAGS) $(hardening_flags CXXFLAGS)"
           -DCMAKE_EXE_LINKER_FLAGS="$(hardening_flags LDFLAGS)"
           -DCMAKE_SHARED_LINKER_FLAGS="$(hardening_flags LDFLAGS)")
  fi
  cmake -S "$ROOT" --preset "$preset" -B "$dir" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Installs what debian/control asks to build the package (with the build
# profiles given, e.g. nocheck) when something is missing.
install_build_deps() {
  local profiles="${1:-}"
  if ! (cd "$ROOT" && dpkg-checkbuilddeps ${profiles:+-P "$profiles"} 2>/dev/null); then
    echo "== instalando as dependências de compilação do pacote"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends ${profiles:+-P "$profiles"} "$ROOT"
  fi
}

# Builds the Debian package from a copy of the source tree in OUT/pravolin
# (dpkg-buildpackage writes beside the tree it builds, so never beside the
# repository); the .deb, its -dbgsym and the .buildinfo land in OUT. The
# second argument, nocheck, skips the test suite inside the package build.
build_package() {
  local out="$1" check="${2:-}" src="$1/pravolin"
  install_build_deps "${check:+nocheck}"
  rm -rf "$src" && mkdir -p "$src"
  rm -f "$out"/pravolin*.deb "$out"/pravolin*.ddeb "$out"/pravolin_*.buildinfo "$out"/pravolin_*.changes
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$src" -xf -
  else
    tar -C "$ROOT" --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -C "$src" -xf -
  fi
  # ccache's own folder, not the build's temporary HOME; paths taken
  # relative to the copied tree, so that every build of the package hits.
  local cache; cache="$(ccache -k cache_dir 2>/dev/null || true)"
  (cd "$src" && CCACHE_DIR="${CCACHE_DIR:-$cache}" CCACHE_BASEDIR="$src" \
     DEB_BUILD_OPTIONS="parallel=$(nproc)${check:+ nocheck}" \
     dpkg-buildpackage -us -uc -b ${check:+--build-profiles=nocheck} >"$out/dpkg-buildpackage.log" 2>&1) \
    || { tail -n 60 "$out/dpkg-buildpackage.log"; echo "== a construção do pacote falhou: $out/dpkg-buildpackage.log"; return 1; }
}
