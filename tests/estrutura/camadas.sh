#!/usr/bin/env bash
# The folders depend on each other one way: a file includes headers of its
# own folder, of folders below it, or of a sibling on the same level, never
# of a folder above it.
#   platform, db  ->  rules  ->  widgets  ->  reporting  ->  data  ->  dialogs
#   ->  receipts, registers, reports, backup  ->  app  ->  tools, bench, tests
set -euo pipefail
root="${1:?pasta do projeto}"

nivel() {
  case "$1" in
    platform|db) echo 0 ;;
    rules) echo 1 ;;
    widgets) echo 2 ;;
    reporting) echo 3 ;;
    data) echo 4 ;;
    dialogs) echo 5 ;;
    receipts|registers|reports|backup) echo 6 ;;
    app) echo 7 ;;
    tools|bench) echo 8 ;;
    tests) echo 9 ;;
    *) echo -1 ;;
  esac
}

falhas=0
arestas=()  # "from to" for every include of another project folder
for pasta in platform db rules widgets reporting data dialogs receipts registers reports backup app tools bench tests; do
  meu=$(nivel "$pasta")
  while IFS=: read -r arquivo linha texto; do
    alvo="${texto#*\"}"
    alvo="${alvo%%/*}"
    outro=$(nivel "$alvo")
    [ "$outro" -lt 0 ] && continue  # not a project folder (support/, a header beside the file)
    [ "$alvo" != "$pasta" ] && arestas+=("$pasta $alvo")
    if [ "$outro" -gt "$meu" ]; then
      echo "$arquivo:$linha: $pasta/ inclui $alvo/, que está acima dele: $texto"
      falhas=$((falhas + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$root/$pasta" --include='*.h' --include='*.cpp' || true)
done
# Two folders on one level may each use the other's headers only one way:
# what both need moves below them.
mapfile -t arestas < <(printf '%s\n' "${arestas[@]}" | sort -u)
for a in "${arestas[@]}"; do
  de="${a% *}"; para="${a#* }"
  if [[ "$de" < "$para" ]] && printf '%s\n' "${arestas[@]}" | grep -qx "$para $de"; then
    echo "$de/ e $para/ incluem um ao outro: o que os dois usam deve descer para uma pasta abaixo deles"
    falhas=$((falhas + 1))
  fi
done
if [ "$falhas" -gt 0 ]; then
  echo "$falhas inclusões contra a direção das camadas"
  exit 1
fi
echo "camadas em ordem"
