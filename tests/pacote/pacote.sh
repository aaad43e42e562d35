#!/usr/bin/env bash
# Builds the Debian package twice from a copy of the source tree as
# scripts/pacote does (with nocheck: the suite around this check runs the
# tests), checks that the two builds gave the same bytes, and checks the
# package as a distribution and a machine that installs it would: lintian,
# the hardening of both programs, the menu entry and the AppStream metadata
# valid, every file in its place, the packaged command line running.
set -euo pipefail
source "$1/scripts/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
ok() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failed=1; }

arch="$(dpkg --print-architecture)"
build_package "$work/out" nocheck || { echo "FAIL: dpkg-buildpackage"; exit 1; }
deb="$(ls "$work"/out/pravolin_*_"$arch".deb 2>/dev/null | head -n1)"
[ -n "$deb" ] && ok "package $(basename "$deb")" || { fail "no pravolin_<versão>_$arch.deb"; exit 1; }
dbgsym="$(ls "$work"/out/pravolin-dbgsym_*_"$arch".*deb 2>/dev/null | head -n1)"
[ -n "$dbgsym" ] && ok "debug symbols in $(basename "$dbgsym")" || fail "no pravolin-dbgsym package"

# Reproducible: the same tree built again gives the same bytes.
mkdir "$work/primeira" && mv "$work"/out/*.deb "$work"/out/*.ddeb "$work/primeira"/ 2>/dev/null || true
build_package "$work/out" nocheck || { echo "FAIL: second dpkg-buildpackage"; exit 1; }
for f in "$work"/primeira/*; do
  if cmp -s "$f" "$work/out/$(basename "$f")"; then ok "reproducible: $(basename "$f")"
  else
    fail "$(basename "$f") differs between two builds"
    diff <(dpkg-deb -c "$f") <(dpkg-deb -c "$work/out/$(basename "$f")") | head -n 20 || true
  fi
done

if command -v lintian >/dev/null; then
  # Errors and warnings fail; what lintian --pedantic says beyond them is shown.
  lintian --pedantic --display-info --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -Eq '^[EW]: ' "$work/lintian.log" && ok "lintian: no error, no warning" || fail "lintian reports errors or warnings"
fi

listing="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')"
for f in /usr/bin/pravolin /usr/bin/pravolin-cli \
         /usr/share/applications/br.com.pravolin.Pravolin.desktop \
         /usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/br.com.pravolin.Pravolin.svg \
         /usr/share/man/man1/pravolin-cli.1.gz /usr/share/man/man1/pravolin.1.gz /usr/share/pravolin/manual/index.html \
         /usr/share/doc/pravolin/copyright /usr/share/doc/pravolin/changelog.Debian.gz /usr/share/doc/pravolin/manual \
         /usr/lib/systemd/user/pravolin-backup.service /usr/lib/systemd/user/pravolin-backup.timer; do
  if grep -qx "$f" <<<"$listing"; then ok "lists $f"; else fail "does not list $f"; fi
done

control="$(dpkg-deb -f "$deb")"
for dep in libqt6widgets6 libqt6charts6 libfbclient2 firebird3.0-server-core qt6-translations-l10n xdg-utils fonts-open-sans; do
  if grep -E '^(Pre-)?Depends:' <<<"$control" | grep -q "$dep"; then ok "depends on $dep"; else fail "does not depend on $dep"; fi
done
grep -q '^Maintainer: Equipe Pravolin' <<<"$control" && ok "maintainer" || fail "maintainer"
grep -q '^Description: Emissor de recibos' <<<"$control" && ok "description in Portuguese" || fail "description"
descricao="$(dpkg-deb -f "$deb" Description)"
[ "$(sed -n 2p <<<"$descricao" | sed 's/^ //')" != "$(sed -n 1p <<<"$descricao")" ] && ok "synopsis said once" || fail "synopsis repeated"
! grep -q '^  ' <<<"$descricao" && ok "no verbatim lines in the description" || fail "verbatim lines in the description"
grep -q '^ Pravolin issues receipts' <<<"$descricao" && ok "description in English too" || fail "no English paragraph"

root="$work/raiz"
dpkg-deb -x "$deb" "$root"

# Both programs hardened as Debian asks.
for bin in "$root/usr/bin/pravolin" "$root/usr/bin/pravolin-cli"; do
  nome="$(basename "$bin")"
  # Read whole first: grep -q ending a pipe early would fail it under pipefail.
  cabecalho="$(readelf -h "$bin")"; segmentos="$(readelf -lW "$bin")"; dinamica="$(readelf -dW "$bin")"
  simbolos="$(readelf --dyn-syms -W "$bin")"
  grep -q 'Type:.*DYN' <<<"$cabecalho" && ok "$nome is PIE" || fail "$nome is not PIE"
  grep -q GNU_RELRO <<<"$segmentos" && ok "$nome has RELRO" || fail "$nome has no RELRO"
  grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dinamica" && ok "$nome binds now" || fail "$nome does not bind now"
  grep -q '__stack_chk_fail' <<<"$simbolos" && ok "$nome has the stack protector" || fail "$nome has no stack protector"
  # Both are compiled with _FORTIFY_SOURCE; the compiler calls the checked
  # form only where it cannot prove a size, and the command line has no such
  # call (its memcpy, memset and memmove have sizes known when compiled),
  # which hardening-check reads as "only unprotected functions".
  if [ "$nome" = pravolin ]; then
    grep -q '__[a-z_]*_chk@' <<<"$simbolos" && ok "$nome has fortified calls" || fail "$nome has no fortified call"
  fi
  # Every object is compiled with -fcf-protection (its IBT and SHSTK note),
  # but Debian 12's start files (crt1.o, crti.o) carry no such note, so the
  # linker leaves it off the program, and hardening-check's control flow
  # check cannot pass on this system.
  if command -v hardening-check >/dev/null; then
    opcoes=(--nocfprotection); [ "$nome" = pravolin-cli ] && opcoes+=(--nofortify)
    hardening-check "${opcoes[@]}" "$bin" >"$work/hc.log" 2>&1 && ok "hardening-check ${opcoes[*]} $nome" \
      || { cat "$work/hc.log"; fail "hardening-check $nome"; }
  fi
done
# The automatic backup's user timer runs the packaged command, and is shipped
# off: no maintainer script enables it (each user turns it on with systemctl --user).
grep -qx 'ExecStart=/usr/bin/pravolin-cli backup --automatico' "$root/usr/lib/systemd/user/pravolin-backup.service" \
  && ok "the backup timer's service runs /usr/bin/pravolin-cli" || fail "ExecStart of pravolin-backup.service"
dpkg-deb -e "$deb" "$work/controle"
scripts="$(cat "$work"/controle/{preinst,postinst,prerm,postrm} 2>/dev/null || true)"
! grep -q 'pravolin-backup\|systemd' <<<"$scripts" && ok "no maintainer script enables the backup timer" \
  || fail "a maintainer script touches the backup timer"
desktop-file-validate "$root/usr/share/applications/br.com.pravolin.Pravolin.desktop" && ok "desktop entry valid" || fail "desktop entry"
grep -q '^License: GPL-3.0-or-later$' "$root/usr/share/doc/pravolin/copyright" && ok "copyright names GPL-3.0-or-later" || fail "copyright"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" \
  && ok "metainfo licence GPL-3.0-or-later" || fail "metainfo licence"
# One version everywhere: the package's, the newest changelog entry's, the newest AppStream release's.
zcat "$root/usr/share/doc/pravolin/changelog.Debian.gz" >"$work/changelog"
versao_pacote="$(dpkg-deb -f "$deb" Version)"
versao_cmake="$(sed -n 's/^project(Pravolin VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")"
versao_changelog="$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
versao_metainfo="$(grep -o -m1 '<release version="[^"]*"' "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" | cut -d'"' -f2)"
# The upstream part of the package's version (before the Debian revision) is the project's.
[ "$versao_pacote" = "$versao_changelog" ] && [ "${versao_pacote%-*}" = "$versao_cmake" ] && [ "$versao_metainfo" = "$versao_cmake" ] \
  && ok "version $versao_cmake everywhere (package $versao_pacote)" \
  || fail "versions differ: CMake '$versao_cmake', package '$versao_pacote', changelog '$versao_changelog', metainfo '$versao_metainfo'"
appstreamcli validate --no-net "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" >"$work/as.log" 2>&1 \
  && ok "metainfo valid" || { cat "$work/as.log"; fail "metainfo"; }
version="$versao_cmake"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" \
  && ok "release $version in the metainfo" || fail "release entry is not $version"
for s in 16 22 24 32 48 128 256; do
  got="$(file -b "$root/usr/share/icons/hicolor/${s}x${s}/apps/br.com.pravolin.Pravolin.png")"
  grep -q "$s x $s" <<<"$got" && ok "icon ${s}px" || fail "icon ${s}px: $got"
  grep -qx "/usr/share/icons/hicolor/${s}x${s}/apps/br.com.pravolin.Pravolin.png" <<<"$listing" || fail "no ${s}px icon in the package"
done
zcat "$root/usr/share/man/man1/pravolin-cli.1.gz" | grep -q '^\.SH NOME' && ok "manual page in Portuguese" || fail "manual page"

words="$(HOME="$work" XDG_CONFIG_HOME="$work/.config" "$root/usr/bin/pravolin-cli" extenso 1)"
[ "$words" = "Um Real." ] && ok "packaged pravolin-cli: extenso 1 = $words" || fail "packaged pravolin-cli extenso 1 gave '$words'"
exit $failed
