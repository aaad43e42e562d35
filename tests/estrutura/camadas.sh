#!/usr/bin/env bash
# The folders depend on each other one way: a file includes headers of its
# own folder, of folders below it, or of a sibling on the same level, never
# of a folder above it.
#   platform, db  ->  widgets  ->  reporting  ->  data  ->  dialogs
#   ->  receipts, registers, reports, backup  ->  app  ->  tools, bench, tests
set -euo pipefail
root="${1:?pasta do projeto}"

nivel() {
  case "$1" in
    platform|db) echo 0 ;;
    widgets) echo 1 ;;
    reporting) echo 2 ;;
    data) echo 3 ;;
    dialogs) echo 4 ;;
    receipts|registers|reports|backup) echo 5 ;;
    app) echo 6 ;;
    tools|bench) echo 7 ;;
    tests) echo 8 ;;
    *) echo -1 ;;
  esac
}

falhas=0
for pasta in platform db widgets reporting data dialogs receipts registers reports backup app tools bench tests; do
  meu=$(nivel "$pasta")
  while IFS=: read -r arquivo linha texto; do
    alvo="${texto#*\"}"
    alvo="${alvo%%/*}"
    outro=$(nivel "$alvo")
    [ "$outro" -lt 0 ] && continue  # not a project folder (support/, a header beside the file)
    if [ "$outro" -gt "$meu" ]; then
      echo "$arquivo:$linha: $pasta/ inclui $alvo/, que está acima dele: $texto"
      falhas=$((falhas + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$root/$pasta" --include='*.h' --include='*.cpp' || true)
done
if [ "$falhas" -gt 0 ]; then
  echo "$falhas inclusões contra a direção das camadas"
  exit 1
fi
echo "camadas em ordem"
