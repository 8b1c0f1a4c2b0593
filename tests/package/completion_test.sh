#!/usr/bin/env bash
# bash completion for corrix, corrix-printout and corrix-map: each case is a command line as
# bash splits it for completion (an option's "=" is a word of its own), the word being
# completed, and the replies expected, in a folder holding a few files and folders. One of
# the files is named like an option, which no reply may pick up by accident.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
COMPLETION=$(realpath "$1")
WORK=$(mktemp -d /tmp/corrix-completion-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
mkdir -p sub/inner mazes
touch maze.dat mine.dat other.prn -a 'two words.dat' mazes/a.dat

# shellcheck source=/dev/null
source "$COMPLETION" || exit 1

failures=0
# check "EXPECTED REPLIES|..." WORD...: the last word is the one being completed.
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    local spec
    spec=$(complete -p "$1") || {
        echo "FAIL: no completion for $1"
        failures=$((failures + 1))
        return
    }
    local function=${spec#*-F }
    function=${function%% *}
    COMPREPLY=()
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|')
    local want
    want=$(tr '|' '\n' <<<"$expected" | sort | paste -sd'|')
    if [ "$got" != "$want" ]; then
        echo "FAIL: ${COMP_WORDS[*]}"
        echo "  expected: $want"
        echo "  got:      $got"
        failures=$((failures + 1))
    fi
}

ALL_CORRIX="--dir=|--headless|--keys=|--screenshot=|--seed=|--printer=|--transcript=|--no-mouse"
ALL_CORRIX+="|--scale=|--help|--version|-n|-o|-i|-x|-w|-d|-a|-m|-?|-H|-h"

# corrix: options, the folder of --dir, files of the "--" options and of -i, -x and -o.
check "$ALL_CORRIX" corrix -
check "--headless|--help" corrix --he
check "--dir=" corrix --d
check "--seed=|--screenshot=|--scale=" corrix --s
check "sub/|mazes/" corrix --dir =
check "sub/" corrix --dir = s
check "sub/inner/" corrix --dir = sub/
check "maze.dat|mazes/|mine.dat" corrix --keys = m
check "other.prn" corrix -n500 --printer = o
check "-imaze.dat|-imazes/|-imine.dat" corrix -im
check "-xmazes/a.dat" corrix -xmazes/
check "-otwo\\ words.dat" corrix -otw
check "/imaze.dat|/imazes/|/imine.dat" corrix /im
check "" corrix --seed =
check "" corrix --scale = 2
check "" corrix mi
check "$ALL_CORRIX" corrix -n500 -

# corrix-printout: files for both names, and its two options.
check "other.prn" corrix-printout o
check "maze.dat|mazes/|mine.dat" corrix-printout other.prn m
check "--help|--version" corrix-printout --
check "--version" corrix-printout --v

# corrix-map: the subcommand, then its options and their values, and the maze files.
check "export|stats|route|carve" corrix-map ""
check "export" corrix-map ex
check "--help|--version" corrix-map --
check "--style=|--no-grid|--ppg=|--whole|--route=|--paper=|--cell=|--help" corrix-map export --
check "--style=" corrix-map export maze.dat out.svg --st
check "print|screen" corrix-map export maze.dat out.svg --style =
check "screen" corrix-map export maze.dat out.svg --style = s
check "a4|letter" corrix-map export maze.dat out.pdf --paper =
check "longest" corrix-map export maze.dat out.svg --route = l
check "" corrix-map export maze.dat out.png --ppg =
check "maze.dat|mazes/|mine.dat" corrix-map export m
check "--json|--help" corrix-map stats --
check "maze.dat|mazes/|mine.dat" corrix-map stats m
check "--help" corrix-map route --
check "--seed=|-n|-w|-d|-a|--out=|--format=|--jobs=|--help" corrix-map carve -
check "sub/|mazes/" corrix-map carve --seed = 1..5 --out =
check "dat|svg|pdf|png|dd2vtt|uvtt|json" corrix-map carve --format =
check "dat|dd2vtt" corrix-map carve --format = d
check "" corrix-map carve --jobs =
check "" corrix-map carve m

if [ "$failures" -gt 0 ]; then
    echo "$failures completion cases failed"
    exit 1
fi
echo "ok: every completion case"
