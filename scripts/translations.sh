#!/usr/bin/env bash
# Brings packaging/translations/zelvane_en.ts up to date with the texts of the
# sources (lupdate from Debian's qt6-l10n-tools). New or changed texts come out
# marked unfinished: translate them (Qt Linguist, or by hand) and commit the
# file; the test packaging.translations fails until every text is translated.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/bin/lupdate -silent -locations none -no-obsolete -source-language it_IT -target-language en_GB \
  src -ts packaging/translations/zelvane_en.ts
grep -c 'type="unfinished"' packaging/translations/zelvane_en.ts | sed 's/$/ text(s) to translate/'
