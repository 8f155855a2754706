#!/usr/bin/env bash
# Takes the README's screenshots of the window, from a real window on a
# private Xvfb: docs/window-title.png (the title picture) and
# docs/window-credits.png (the credits the show ends on). On an 800 x 600
# desktop the window opens in the monitor's 4:3 shape at 720 x 540.
#   tools/window-screenshots.sh [BUILD_DIR]    (default: build)
# Needs xvfb, xdotool and imagemagick (tools/packages-test.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build}/app/zizivi97
[[ -x "$program" ]] || { echo "no $program: build first" >&2; exit 2; }

scratch=$(mktemp -d)
show=
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
trap 'kill $show $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$scratch/display")" SDL_VIDEODRIVER=x11

"$program" --window &
show=$!
window=$(timeout 20 xdotool search --sync --name '^zizivi97$' | head -1)
xdotool windowfocus --sync "$window"

sleep 3 # the title picture holds from 0 to 5.5 s
import -window "$window" docs/window-title.png
xdotool key space # ends act 2 after its first ripple cycle
sleep 7           # act 1 ends at about 6.3 s, then one cycle and the 1 s hold
import -window "$window" docs/window-credits.png
xdotool key space
wait "$show"
show=
echo "wrote docs/window-title.png and docs/window-credits.png"
