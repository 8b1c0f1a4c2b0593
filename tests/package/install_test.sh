#!/usr/bin/env bash
# The Debian package in a fresh Debian 12: builds it (scripts/package), makes a minimal
# bookworm root with debootstrap from the Debian archive this machine's apt uses, installs the
# package there with apt-get, which brings what it depends on, and runs corrix headless in it
# as an ordinary user: carve, save, print the plan and the 3-D picture; then corrix-printout on
# the printer file, and the desktop entry's command. Nothing of this checkout or its build is
# visible inside the root, so this proves the package carries all that the programs need.
# Needs root (debootstrap, chroot, mount). Usage: tests/package/install_test.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SUITE=bookworm
fail() {
    echo "install test: FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"

# The archive of the machine's own apt sources: a one-line "deb URI SUITE ..." entry, or a
# deb822 stanza whose Suites hold SUITE; Debian's own archive when there is neither.
debian_archive() {
    local file found
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        found=$(awk -v suite="$SUITE" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) { print $i; exit }
            }' "$file")
        [ -n "$found" ] && { echo "$found"; return; }
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        found=$(awk -v suite="$SUITE" '
            BEGIN { RS = ""; FS = "\n" }
            {
                uris = ""; suites = ""; types = ""; enabled = 1
                for (j = 1; j <= NF; j++) {
                    line = $j
                    if (line ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", line); uris = line }
                    else if (line ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", line); suites = " " line " " }
                    else if (line ~ /^Types:/) { types = " " line " " }
                    else if (line ~ /^Enabled:[ \t]*[Nn]o/) { enabled = 0 }
                }
                if (enabled && types ~ / deb / && suites ~ (" " suite " ")) {
                    split(uris, first, " "); print first[1]; exit
                }
            }' "$file")
        [ -n "$found" ] && { echo "$found"; return; }
    done
    echo "http://deb.debian.org/debian"
}
ARCHIVE=$(debian_archive)

START=$(date +%s)
echo "install test: building the package" >&2
PACKAGE=$("$ROOT/scripts/package" | tail -n 1)
[ -f "$PACKAGE" ] || fail "scripts/package made no package"

TARGET=$(mktemp -d /tmp/corrix-debian-XXXXXX)
chmod 755 "$TARGET" # the root of the new system: every user walks through it
cleanup() {
    # Everything mounted below the root (our /proc, and whatever debootstrap left), deepest first.
    local mount
    awk -v root="$TARGET/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r |
        while IFS= read -r mount; do
            umount "$mount" || umount -l "$mount"
        done
    if ! grep -q " $TARGET/" /proc/mounts; then
        rm -rf --one-file-system "$TARGET"
    else
        echo "install test: $TARGET still has mounts; left in place" >&2
    fi
}
trap cleanup EXIT

echo "install test: debootstrap $SUITE from $ARCHIVE" >&2
debootstrap --variant=minbase "$SUITE" "$TARGET" "$ARCHIVE" >"$TARGET.log" 2>&1 || {
    tail -n 30 "$TARGET.log" >&2
    rm -f "$TARGET.log"
    fail "debootstrap failed"
}
rm -f "$TARGET.log"
mount -t proc proc "$TARGET/proc"
inroot() {
    chroot "$TARGET" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

cp "$PACKAGE" "$TARGET/tmp/"
name=$(basename "$PACKAGE")
echo "install test: apt-get install ./$name" >&2
inroot apt-get -q update >/dev/null
inroot sh -c "cd /tmp && apt-get install -y -q ./$name" >"$TARGET/tmp/apt.log" 2>&1 || {
    tail -n 30 "$TARGET/tmp/apt.log" >&2
    fail "apt-get install ./$name failed"
}
inroot dpkg-query -W -f='${Status}\n' corrix | grep -q "install ok installed" ||
    fail "corrix is not installed"

# An ordinary user, with nothing but the installed files.
inroot useradd --create-home --shell /bin/bash player
asplayer() {
    chroot --userspec=player:player "$TARGET" env -i HOME=/home/player \
        PATH=/usr/games:/usr/bin:/bin "$@"
}

[ "$(asplayer corrix --version)" = "corrix $(dpkg-deb -f "$PACKAGE" Version)" ] ||
    fail "corrix --version says '$(asplayer corrix --version)'"

# Carve 300 cells, save them, print the plan, draw the 3-D view at 30 degrees and print it,
# and leave.
asplayer sh -c 'mkdir -p ~/run && printf "%s" "Smaze.dat<enter>P330<enter>P<space><esc>Y" \
    > ~/run/play.keys'
asplayer sh -c 'cd ~/run && corrix --headless --seed=11 -n300 --keys=play.keys \
    --screenshot=end.png' || fail "corrix failed"
RUN=$TARGET/home/player/run
[ "$(wc -l <"$RUN/maze.dat")" -eq 300 ] || fail "maze.dat does not hold 300 cells"
head -c 8 "$RUN/end.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" ||
    fail "the screenshot is not a PNG"
# Two prints: each begins with ESC "A" 8 and sends 75 strips, each ended by LF CR.
bytes=$(od -An -v -tx1 "$RUN/corrix.prn" | tr -s ' \n' ' ')
[ "$(grep -o '1b 41 08' <<<"$bytes" | wc -l)" -eq 2 ] || fail "corrix.prn does not hold two prints"
[ "$(grep -o '0a 0d' <<<"$bytes" | wc -l)" -ge 150 ] || fail "corrix.prn holds fewer than 150 lines"

# The printer file as paper: a PDF, and PNG pages.
asplayer sh -c 'cd ~/run && corrix-printout corrix.prn paper.pdf && corrix-printout corrix.prn paper.png' ||
    fail "corrix-printout failed"
head -c 5 "$RUN/paper.pdf" | grep -q '%PDF-' || fail "paper.pdf is not a PDF"
pages=("$RUN"/paper*.png)
[ -e "${pages[0]}" ] || fail "corrix-printout wrote no PNG page"
for page in "${pages[@]}"; do
    head -c 8 "$page" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || fail "$page is not a PNG"
done

# The saved maze through corrix-map, when the package has it: pictures and the statistics;
# and a batch of three mazes.
if [ -x "$TARGET/usr/bin/corrix-map" ]; then
    asplayer sh -c 'cd ~/run && corrix-map export maze.dat maze.svg && corrix-map export maze.dat maze.png' ||
        fail "corrix-map export failed"
    grep -q '<svg' "$RUN/maze.svg" || fail "maze.svg is not an SVG picture"
    head -c 8 "$RUN/maze.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || fail "maze.png is not a PNG"
    asplayer sh -c 'cd ~/run && corrix-map stats maze.dat' >"$RUN/stats.txt" || fail "corrix-map stats failed"
    grep -Eq '^listed cells +300$' "$RUN/stats.txt" ||
        fail "corrix-map stats does not count 300 listed cells: $(head -n 1 "$RUN/stats.txt")"
    asplayer sh -c 'cd ~/run && corrix-map carve --seed=1..3 -n100 --out=batch' ||
        fail "corrix-map carve failed"
    for seed in 1 2 3; do
        [ "$(wc -l <"$RUN/batch/corrix-$seed.dat")" -eq 100 ] ||
            fail "corrix-map carve made no 100-cell maze for seed $seed"
    done
fi

# The desktop entry's command: corrix in ~/corrix (this user has no documents folder). The
# entry's own Exec line, not its actions' (the walk).
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$TARGET"/usr/share/applications/*.desktop)
asplayer sh -c 'printf "%s" "Smenu.dat<enter><esc>Y" > ~/run/save.keys'
# shellcheck disable=SC2086 # the Exec line is split into words, as the menu splits it
asplayer sh -c "cd / && $exec_line --headless --seed=3 --keys=/home/player/run/save.keys" ||
    fail "the desktop entry's command failed"
[ "$(wc -l <"$TARGET/home/player/corrix/menu.dat")" -eq 500 ] ||
    fail "the desktop entry's command did not save a 500-cell maze in ~/corrix"

# corrix-walk walks the saved maze: a step forward, then the status row as text.
asplayer sh -c 'printf "%s" "<up><text walk.txt>" > ~/run/walk.keys'
asplayer sh -c 'cd ~/run && corrix-walk maze.dat --headless --keys=walk.keys' ||
    fail "corrix-walk failed"
grep -q '^Walk: ARROWS,SPACE,M,R,ESC ' "$RUN/walk.txt" ||
    fail "corrix-walk's status row reads '$(head -n 1 "$RUN/walk.txt")'"

# The bash completion loads in the installed bash.
asplayer bash -c 'source /usr/share/bash-completion/completions/corrix && complete -p corrix' \
    >/dev/null || fail "the bash completion does not load"

echo "install test: ok: $name installed in a fresh $SUITE root and run there" \
    "($(($(date +%s) - START)) s)"
