#!/usr/bin/env bash
# manual-pages.sh KEYMAP-CHECK MANDIR SOURCE: keymap-check --version; every manual page in
# MANDIR renders through man and groff without a warning; keymap-check --help, its manual
# page and its bash completion name the same options. Exit 77 when man or groff is missing.
set -uo pipefail
check=$1
mandir=$2
source_dir=$3
fail() {
    echo "FAILED: $*"
    exit 1
}
for tool in man groff; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

version=$("$check" --version) || fail "keymap-check --version exited with $?"
[ "$version" = "keymap-check 1.0.0" ] || fail "keymap-check --version printed: $version"
echo "keymap-check --version: $version: ok"

export LC_ALL=C.UTF-8 MANWIDTH=80
for page in "$mandir"/*.1; do
    warnings=$( { groff -ww -man -Tutf8 -z "$page"; man --warnings=w -l "$page" >/dev/null; } 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    echo "$(basename "$page") renders without a warning: ok"
done

# options TEXT...: the options named in the text, one a line, sorted; a lone "-" is the FILE
# that reads standard input, no option.
options() {
    grep -oE -- '(^|[^A-Za-z0-9-])--?[a-z]*' | grep -oE -- '--?[a-z]*' | grep -vx -- '-' | sort -u
}
from_help=$("$check" --help | options)
# The page's OPTIONS section as rendered, its items' heads.
from_page=$(man -l "$mandir/keymap-check.1" | col -b |
    awk '/^OPTIONS/ { on = 1; next } /^[A-Z]/ { on = 0 } on && /^       -/' | options)
from_completion=$(sed -n "s/.*compgen -W '\([^']*\)'.*/\1/p" "$source_dir/packaging/bash-completion/keymap-check" |
    tr ' ' '\n' | options)
[ "$from_help" = "$from_page" ] || fail "--help names $(echo $from_help), the page $(echo $from_page)"
[ "$from_help" = "$from_completion" ] ||
    fail "--help names $(echo $from_help), the completion $(echo $from_completion)"
echo "--help, the page and the completion name the same options: $(echo $from_help): ok"
