#!/usr/bin/env bash
# The layout audit: builds qzr-layout-audit and runs it. Every page class of the client is
# opened on phone and tablet against qzr-sim in-process, with the real fonts, pictured and
# checked for text that does not fit, text and controls outside what can be seen, overlaps,
# contrast under 4.5:1 (disabled controls too), text under 9 pt, and web views drawn by the
# real engine that show nothing, each check made once the web pages are drawn and the article
# panes have their articles (waited for, not paused for, so a loaded machine checks the same
# screens); then the paths a person takes (turns, menus, a field in edit through a turn, a list
# flung back to its top, every tablet trading entry), the whole screen checked after every step.
# Pictures (one per page, path step and device) and findings.txt go to layout-audit/
# (QZR_AUDIT_OUT names another folder); the findings are held against the accepted list
# tests/layout_audit_accepted.txt, and the status is 1 when one is not in it.
# The last line reads "layout audit: N pages, M findings". Arguments go to the program, e.g.
# --only qzrUIFenShi, --device tablet, --no-pictures (qzr-layout-audit --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZR_BUILD_DIR:-$root/build}
for arg in "$@"; do
  case $arg in
    -h|--help)
      sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
      if [ -x "$build/tools/qzr-layout-audit" ]; then echo; "$build/tools/qzr-layout-audit" --help; fi
      exit 0 ;;
  esac
done
"$root/scripts/build.sh" qzr-layout-audit
out=${QZR_AUDIT_OUT:-$root/layout-audit}
rm -rf "$out"
exec "$build/tools/qzr-layout-audit" --out "$out" --accepted "$root/tests/layout_audit_accepted.txt" "$@"
