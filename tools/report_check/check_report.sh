#!/usr/bin/env bash
# The run report in a real browser: headless Chromium opens the report of a
# generated model; the page must load with no console message, finish drawing,
# and a screenshot must show every chart and map drawn (not blank).
# Usage: check_report.sh VARNOCK_SYNTH VARNOCK WORK_DIR
set -euo pipefail
synth=$1 varnock=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "FAIL: chromium is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
"$synth" --out "$work/model" --rows 40 --cols 60 --years 2 >/dev/null
(cd "$work/model" && "$varnock" model.rsp --report >/dev/null)
page="$work/model/model.html"
[ -s "$page" ] || { echo "FAIL: no report written" >&2; exit 1; }

# One window size for both passes, so the boxes the page reports are where
# the screenshot has them.
opts=(--headless --disable-gpu --no-sandbox --hide-scrollbars --force-device-scale-factor=1
      --window-size=1280,2400 --virtual-time-budget=10000 --user-data-dir="$work/profile")
timeout 120 "$browser" "${opts[@]}" --enable-logging=stderr --v=0 --dump-dom "file://$page" \
  >"$work/dom.html" 2>"$work/browser.log"
if grep -a "CONSOLE" "$work/browser.log" >"$work/console.txt"; then
  echo "FAIL: the page wrote to the console:" >&2
  cat "$work/console.txt" >&2
  exit 1
fi
timeout 120 "$browser" "${opts[@]}" --screenshot="$work/report.png" "file://$page" >/dev/null 2>>"$work/browser.log"
python3 "$here/screenshot_check.py" "$work/dom.html" "$work/report.png"
