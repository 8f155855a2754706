#!/usr/bin/env bash
# The packages as a new user meets them on a fresh Debian 12. Run as root on
# a fresh system holding the project, e.g. a minimal debootstrap chroot:
#   tools/fresh-install.sh
# It builds the packages (./dev package), then puts the system back as it
# was, so each install below starts from the fresh system:
#   1. zizivi97 alone, --no-install-recommends: the packages it brings are
#      counted (fewer than 40), the show runs in a pseudo-terminal, a GIF is
#      recorded, and --window and a .mp4 each name the package they need;
#   2. zizivi97-window, then zizivi97-video: counted, an MP4 and a WebM are
#      recorded, the hack's link is the program, and the window, started by
#      the menu entry's command, opens on a private Xvfb and ends at a key;
#   3. apt-get remove of all three and autoremove: no file of theirs, no
#      package the installs brought, is left.
# Not for CI: the build alone installs some 300 packages.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive TERM=xterm-256color
# A login shell's PATH on Debian has the games' folder.
[[ ":$PATH:" == *:/usr/games:* ]] || PATH=$PATH:/usr/games
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

say() { printf '\n== %s\n' "$*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
installed() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }
# Each package the system has now and had not in the list $1.
added_since() { comm -13 "$1" <(installed); }
# The system back to the package list $1: what was installed since, purged.
restore() {
  local extra
  mapfile -t extra < <(added_since "$1")
  ((${#extra[@]} == 0)) || apt-get purge -y -qq "${extra[@]}" >/dev/null
  apt-get autoremove --purge -y -qq >/dev/null
  [[ -z "$(added_since "$1")" ]] || fail "could not put the system back: $(added_since "$1")"
}
expect_line() {  # expect_line EXIT_CODE LINE COMMAND...: one line on stderr, nothing else
  local code=$1 line=$2
  shift 2
  local status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [[ $status == "$code" ]] || fail "$*: exit $status, not $code"
  [[ ! -s "$work/out" && "$(cat "$work/err")" == "$line" ]] || fail "$*: $(cat "$work/out" "$work/err")"
  echo "$* -> exit $status: $line"
}

installed >"$work/fresh"
say "building the packages"
apt-get update -qq
./dev package
mkdir "$work/debs"
cp build-package/zizivi97*.deb "$work/debs/"
debs=$work/debs
restore "$work/fresh"

say "zizivi97 alone, without recommends"
apt-get install -y -qq --no-install-recommends "$debs"/zizivi97_*.deb >/dev/null
added_since "$work/fresh" >"$work/program"
count=$(wc -l <"$work/program")
echo "packages installed: $count ($(tr '\n' ' ' <"$work/program"))"
((count < 40)) || fail "$count packages for the program alone"
if grep -E 'libsdl2|libavcodec' "$work/program"; then fail "SDL2 or FFmpeg came with the program alone"; fi

mkdir "$work/record" && cd "$work/record"
printf ' ' | script -qec 'stty cols 80 rows 25; zizivi97' /dev/null >"$work/terminal" ||
  fail "the show in a terminal: $(tail -c 300 "$work/terminal" | cat -v)"
grep -q Coding "$work/terminal" || fail "the show ended without the credits"
echo "the show ran in a pseudo-terminal to the credits"
zizivi97 --record show.gif --key-at 0
[[ "$(head -c 6 show.gif)" == GIF89a ]] || fail "show.gif is no GIF"
rm show.gif
expect_line 2 "zizivi97: cannot open a window: the zizivi97-window package is not installed" \
  zizivi97 --window
expect_line 1 "zizivi97: cannot record show.mp4: cannot load the video encoder: the zizivi97-video package is not installed" \
  zizivi97 --record show.mp4
[[ -z "$(ls -A)" ]] || fail "left behind: $(ls -A)"

for module in window video; do
  say "zizivi97-$module"
  installed >"$work/before-$module"
  apt-get install -y -qq --no-install-recommends "$debs"/zizivi97-"$module"_*.deb >/dev/null
  echo "packages installed: $(added_since "$work/before-$module" | wc -l) more," \
    "$(added_since "$work/fresh" | wc -l) in all"
done
zizivi97 --record show.mp4 --key-at 0
[[ "$(head -c 8 show.mp4 | tail -c 4)" == ftyp ]] || fail "show.mp4 is no MP4"
zizivi97 --record show.webm --key-at 0
[[ "$(head -c 4 show.webm | od -An -tx1 | tr -d ' ')" == 1a45dfa3 ]] || fail "show.webm is no WebM"
rm show.mp4 show.webm

# XScreenSaver's hack is the program, by a link in the hacks' folder.
hack=/usr/libexec/xscreensaver/zizivi97
[[ "$(readlink -f "$hack")" == /usr/games/zizivi97 ]] || fail "$hack is not the program"
"$hack" --version
[[ -f /usr/share/xscreensaver/config/zizivi97.xml ]] || fail "no hack description"

# The window test's own tools come after the counts.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY SDL_VIDEODRIVER=x11
# Started as the menu starts it: the desktop entry's command.
read -r -a menu_command < <(sed -n 's/^Exec=//p' /usr/share/applications/zizivi97.desktop)
echo "the menu entry runs: ${menu_command[*]}"
"${menu_command[@]}" &
show=$!
window=$(timeout 30 xdotool search --sync --name '^zizivi97$' | head -1)
[[ -n "$window" ]] || fail "no window opened"
echo "the window opened (X window $window)"
xdotool windowfocus --sync "$window"
# A key ends the logo; another, once the credits show, ends the show.
for _ in $(seq 60); do
  kill -0 "$show" 2>/dev/null || break
  xdotool key space 2>/dev/null || true
  sleep 0.5
done
status=0
wait "$show" || status=$?
[[ $status == 0 ]] || fail "the window show ended with exit $status"
echo "the window show ended at a key, exit 0"
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
cd /

say "removing all three"
apt-get remove -y -qq zizivi97 zizivi97-window zizivi97-video >/dev/null
apt-get purge -y -qq xvfb xauth xdotool >/dev/null
apt-get autoremove --purge -y -qq >/dev/null
left=$(added_since "$work/fresh")
[[ -z "$left" ]] || fail "packages left: $left"
files=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /src -o -path "$work" \) \
  -prune -o -name '*zizivi97*' -print)
[[ -z "$files" ]] || fail "files left: $files"
echo "nothing is left: the packages are those of the fresh system, and no zizivi97 file remains"
