#!/usr/bin/env bash
# The generated manual page renders without warnings and names every command
# and option; the generated bash completion completes commands, options of the
# command at hand, and files.
# Usage: docs_test.sh MANUAL.1.gz COMPLETION TOOL EXPORT_LIST
#   (EXPORT_LIST: the family exports the headers declare, one a line, as the
#   build read them into its exports/family_exports.txt)
set -euo pipefail
manual=$1 completion=$2 tool=$3 export_list=$4
fail() { echo "docs_test: $*" >&2; exit 1; }

warnings=$(zcat "$manual" | groff -man -ww -z 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
text=$(zcat "$manual" | groff -man -Tutf8 -P-cbou 2>/dev/null)
for word in NAME SYNOPSIS OPTIONS COMMANDS EXPORTS 'EXIT STATUS' FILES 'SEE ALSO' .FILE.lock \
            DIR_createDevice SJP_ModifyXMLFile \
            'show FILE' 'walk FILE' --json --compact --version --sequence --from; do
    grep -qF -- "$word" <<<"$text" || fail "the manual page lacks \"$word\""
done
# The date of the page stands in its footer.
grep -qE '^zevxmlul [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} +ZEVXMLUL\(1\)$' <<<"$text" \
    || fail "the manual page has no date in its footer"
# One line for each exit status.
for status in 0 1 2 3 4 130 143; do
    grep -qE "^       $status +[a-z]" <<<"$text" || fail "EXIT STATUS does not list $status"
done
# Every export the headers declare, and nothing else.
listed=$(grep -oE '^       (DIR|PM|SB|SJP)_[A-Za-z0-9]+( |$)' <<<"$text" | tr -d ' ' | sort -u || true)
declared=$(sort -u "$export_list")
[ "$listed" = "$declared" ] || fail "the manual page's exports differ from the headers': $(
    diff <(echo "$declared") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')(< missing, > extra)"

# shellcheck source=/dev/null
source "$completion"
complete_line() {  # the words of a line being typed; prints the offers
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _zevxmlul
    printf '%s\n' "${COMPREPLY[@]}"
}
expect_offers() {  # expected offers (space-separated), then the line's words
    local expected=$1; shift
    local offered; offered=$(complete_line "$@" | sort | tr '\n' ' ')
    [ "$offered" = "$expected " ] || fail "completing \"$*\": offered \"$offered\", expected \"$expected \""
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/job.xml" "$dir/jobs.xml"

expect_offers "DIR_createDevice DIR_createDevice2 DIR_createDeviceWithStatus DIR_createDeviceWithStatus2" \
    zevxmlul DIR_createDev
expect_offers "show" zevxmlul sh
expect_offers "--compact" zevxmlul --com
expect_offers "SJP_GetValue SJP_GetValueFromFile" zevxmlul help SJP_GetVal
expect_offers "--sequence" zevxmlul PM_AddFiles job.xml a.ps --se
expect_offers "--from" zevxmlul --json SB_getFilegivenSeq 1 --fr
expect_offers "$dir/job.xml $dir/jobs.xml" zevxmlul SB_getSortedCsbList "$dir/jo"
expect_offers "$dir/job.xml $dir/jobs.xml" zevxmlul SB_getFilegivenSeq 1 --from "$dir/jo"
expect_offers "" zevxmlul PM_AddFiles job.xml a.ps --type ""
# An option's value is not taken for the command.
expect_offers "DIR_getVersion DIR_getXMLCode" zevxmlul --lock-timeout 5 DIR_get

# Every command the completion offers is one the tool knows.
for command in $(complete_line zevxmlul ""); do
    "$tool" help "$command" >/dev/null || fail "the completion offers $command, which help does not know"
done
echo "docs_test: manual page and completion as expected"
