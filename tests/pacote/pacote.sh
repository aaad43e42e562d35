#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a machine
# that installs it would see it: the menu entry and the AppStream metadata
# valid, every file in its place, the packaged command line running.
set -euo pipefail
BUILD="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
ok() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failed=1; }

(cd "$BUILD" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
arch="$(dpkg --print-architecture)"
deb="$(ls "$work"/out/pravolin_*_"$arch".deb 2>/dev/null | head -n1)"
[ -n "$deb" ] && ok "package $(basename "$deb")" || { fail "no pravolin_<versão>_$arch.deb"; exit 1; }

listing="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')"
for f in /usr/bin/pravolin /usr/bin/pravolin-cli \
         /usr/share/applications/br.com.pravolin.Pravolin.desktop \
         /usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/br.com.pravolin.Pravolin.svg \
         /usr/share/icons/hicolor/48x48/apps/br.com.pravolin.Pravolin.png \
         /usr/share/icons/hicolor/128x128/apps/br.com.pravolin.Pravolin.png \
         /usr/share/icons/hicolor/256x256/apps/br.com.pravolin.Pravolin.png \
         /usr/share/man/man1/pravolin-cli.1.gz /usr/share/man/man1/pravolin.1.gz /usr/share/pravolin/manual/index.html \
         /usr/share/doc/pravolin/copyright /usr/share/doc/pravolin/changelog.Debian.gz; do
  if grep -qx "$f" <<<"$listing"; then ok "lists $f"; else fail "does not list $f"; fi
done

control="$(dpkg-deb -f "$deb")"
for dep in libqt6widgets6 libfbclient2 firebird3.0-server-core qt6-translations-l10n xdg-utils fonts-open-sans; do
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

# Both programs hardened as Debian asks (the build folder must be built by
# scripts/test or scripts/pacote, which pass dpkg-buildflags; a build folder
# configured by hand is not checked).
if grep -q -- '-fstack-protector-strong' "$BUILD/CMakeCache.txt"; then
  for bin in "$root/usr/bin/pravolin" "$root/usr/bin/pravolin-cli"; do
    nome="$(basename "$bin")"
    # Read whole first: grep -q ending a pipe early would fail it under pipefail.
    cabecalho="$(readelf -h "$bin")"; segmentos="$(readelf -lW "$bin")"; dinamica="$(readelf -dW "$bin")"
    simbolos="$(readelf --dyn-syms -W "$bin")"
    grep -q 'Type:.*DYN' <<<"$cabecalho" && ok "$nome is PIE" || fail "$nome is not PIE"
    grep -q GNU_RELRO <<<"$segmentos" && ok "$nome has RELRO" || fail "$nome has no RELRO"
    grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dinamica" && ok "$nome binds now" || fail "$nome does not bind now"
    grep -q '__stack_chk_fail' <<<"$simbolos" && ok "$nome has the stack protector" || fail "$nome has no stack protector"
    if command -v hardening-check >/dev/null; then
      hardening-check "$bin" >"$work/hc.log" 2>&1 && ok "hardening-check $nome" || { cat "$work/hc.log"; fail "hardening-check $nome"; }
    fi
  done
else
  echo "SKIP: $BUILD was not configured with the hardening flags"
fi
desktop-file-validate "$root/usr/share/applications/br.com.pravolin.Pravolin.desktop" && ok "desktop entry valid" || fail "desktop entry"
grep -q '^License: GPL-3.0-or-later$' "$root/usr/share/doc/pravolin/copyright" && ok "copyright names GPL-3.0-or-later" || fail "copyright"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" \
  && ok "metainfo licence GPL-3.0-or-later" || fail "metainfo licence"
# One version everywhere: the package's, the newest changelog entry's, the newest AppStream release's.
zcat "$root/usr/share/doc/pravolin/changelog.Debian.gz" >"$work/changelog"
versao_pacote="$(dpkg-deb -f "$deb" Version)"
versao_changelog="$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
versao_metainfo="$(grep -o -m1 '<release version="[^"]*"' "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" | cut -d'"' -f2)"
[ "$versao_pacote" = "$versao_changelog" ] && [ "$versao_pacote" = "$versao_metainfo" ] && ok "version $versao_pacote everywhere" \
  || fail "versions differ: package '$versao_pacote', changelog '$versao_changelog', metainfo '$versao_metainfo'"
appstreamcli validate --no-net "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" >"$work/as.log" 2>&1 \
  && ok "metainfo valid" || { cat "$work/as.log"; fail "metainfo"; }
version="$(dpkg-deb -f "$deb" Version)"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/br.com.pravolin.Pravolin.metainfo.xml" \
  && ok "release $version in the metainfo" || fail "release entry is not $version"
for s in 48 128 256; do
  got="$(file -b "$root/usr/share/icons/hicolor/${s}x${s}/apps/br.com.pravolin.Pravolin.png")"
  grep -q "$s x $s" <<<"$got" && ok "icon ${s}px" || fail "icon ${s}px: $got"
done
zcat "$root/usr/share/man/man1/pravolin-cli.1.gz" | grep -q '^\.SH NOME' && ok "manual page in Portuguese" || fail "manual page"

words="$(HOME="$work" XDG_CONFIG_HOME="$work/.config" "$root/usr/bin/pravolin-cli" extenso 1)"
[ "$words" = "Um Real." ] && ok "packaged pravolin-cli: extenso 1 = $words" || fail "packaged pravolin-cli extenso 1 gave '$words'"
exit $failed
