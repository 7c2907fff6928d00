#!/usr/bin/env bash
# Fails when a text of the sources has no English translation: lupdate reads
# the sources into a copy of the committed .ts, and any entry it marks
# unfinished (new, changed or never translated) is named.
#   check_translations.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/packaging/translations/zelvane_en.ts" "$work/zelvane_en.ts"
"$lupdate" -silent -locations none -no-obsolete "$src/src" -ts "$work/zelvane_en.ts"
missing=$(grep -c 'type="unfinished"' "$work/zelvane_en.ts" || true)
if [ "$missing" -gt 0 ]; then
  echo "FAIL: $missing text(s) without an English translation:" >&2
  grep -B2 'type="unfinished"' "$work/zelvane_en.ts" | sed -n 's/.*<source>\(.*\)<\/source>.*/  \1/p' >&2
  echo "Run bash scripts/translations.sh, translate them in packaging/translations/zelvane_en.ts and commit it." >&2
  exit 1
fi
echo "every text has an English translation"
