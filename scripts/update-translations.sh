#!/usr/bin/env bash
# Refreshes translations/stagewright_en.ts from the editor's texts in src/: new texts come in
# unfinished, texts no longer written are dropped, finished translations stay. Run it after
# adding or changing a text, then translate what is unfinished (Qt Linguist, or the file itself).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
cd "$top"
# No line numbers: the file changes only when a text does.
"$lupdate" -silent -no-obsolete -locations none -target-language en src -ts translations/stagewright_en.ts
unfinished=$(grep -c 'type="unfinished"' translations/stagewright_en.ts || true)
if [ "$unfinished" -gt 0 ]; then
  echo "update-translations.sh: $unfinished text(s) to translate in translations/stagewright_en.ts"
fi
