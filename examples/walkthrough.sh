#!/usr/bin/env bash
# A walk through the four kinds of file that libzevxmlul keeps, driven by the
# zevxmlul tool in a fresh temporary folder: a device directory, a print list,
# the file records read from it, and destination profiles.
#
# Usage: examples/walkthrough.sh [path/to/zevxmlul] [--keep]
#   The tool is looked for in build/cli/ when no path is given. --keep leaves
#   the temporary folder in place and prints its path.
# Every step is echoed with its output. The walk stops at the first result
# that is not the one expected.
set -euo pipefail

examples=$(cd "$(dirname "$0")" && pwd)
tool=""
keep=no
for argument in "$@"; do
    case $argument in
        --keep) keep=yes ;;
        *) tool=$argument ;;
    esac
done
if [ -z "$tool" ]; then
    tool="$examples/../build/cli/zevxmlul"
fi
if [ ! -x "$tool" ]; then
    echo "walkthrough: no zevxmlul tool at $tool; build the project first (scripts/run.sh)" >&2
    exit 2
fi
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")

work=$(mktemp -d "${TMPDIR:-/tmp}/zevxmlul-walkthrough-XXXXXX")
if [ "$keep" = yes ]; then
    trap 'echo; echo "The files are kept in $work"' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi
cp "$examples/destinations.sjp" "$work/"
cd "$work"

# Steps call the tool by its plain name, as a reader would type it.
zevxmlul() { "$tool" "$@"; }

step_number=0
step() {
    step_number=$((step_number + 1))
    printf '\n== %d. %s\n' "$step_number" "$1"
}

# run [-s STATUS] COMMAND-LINE: echoes the command line, runs it and stops
# the walk unless it exits with STATUS (0 when not given).
run() {
    local expected=0
    if [ "$1" = -s ]; then
        expected=$2
        shift 2
    fi
    printf '$ %s\n' "$1"
    local status=0
    eval "$1" 2>&1 | sed 's/^/  /' || status=$?
    if [ "$status" -ne "$expected" ]; then
        printf '\nwalkthrough: "%s" exited with %d, expected %d; stopping.\n' "$1" "$status" "$expected" >&2
        exit 1
    fi
    if [ "$expected" -ne 0 ]; then
        printf '  (exit %d, as expected)\n' "$status"
    fi
}

echo "zevxmlul walkthrough in $work"

step "A device directory: two devices"
run 'zevxmlul DIR_createVersionAndDevices devices.xml'
run 'zevxmlul DIR_createDevice devices.xml printer D1 "Front desk"'
run 'zevxmlul DIR_createDeviceWithStatus devices.xml scanner "warming up" D2 "Back office"'

step "Services, settings with a submenu, status actions"
run 'zevxmlul DIR_createService devices.xml D1 S1 print'
run 'zevxmlul DIR_createService2 devices.xml D1 S2 scan-to-mail up'
run 'zevxmlul DIR_createSettings devices.xml D1 G1 duplex'
run 'zevxmlul DIR_createSettingsWithSubmenu2 devices.xml D1 G2'
run 'zevxmlul DIR_createSubmenu2 devices.xml D1 G2 G2.1 "paper A4"'
run 'zevxmlul DIR_createSubmenu2 devices.xml D1 G2 G2.2 "paper A3"'
run 'zevxmlul DIR_createStatus2 devices.xml D1 "toner low"'
run 'zevxmlul DIR_createStatus2 devices.xml D2 ready'
run 'zevxmlul DIR_removeService devices.xml D1 S2'
run -s 1 'zevxmlul DIR_removeDevice devices.xml D9'

step "The device directory as a tree"
run 'zevxmlul show devices.xml'

step "A print list: parameters with flags, and files"
run 'zevxmlul PM_AddParameter job.xml --name copies --value 2'
run 'zevxmlul PM_AddParameter job.xml --name finishing --flag staple --flag punch'
run 'zevxmlul PM_AddFiles job.xml cover.pdf --sequence 3 --type pdf'
run 'zevxmlul PM_AddFiles job.xml body.ps --sequence 1 --type ps'
run 'zevxmlul PM_AddFiles job.xml appendix.pdf --sequence 2 --type pdf'
run 'zevxmlul PM_AddFiles job.xml notes.txt --sequence 10 --type txt'
run 'zevxmlul PM_GetFileList job.xml'
run 'zevxmlul show job.xml'

step "The print list read back as records (sequence, type, file name)"
run 'zevxmlul SB_getSortedCsbList job.xml'
run 'zevxmlul SB_getListOfFilesAndXMLCode job.xml | zevxmlul SB_sortListByFileTypeAndSequenceNum'
run 'zevxmlul SB_sortListOfFileType pdf --from job.xml'
run 'zevxmlul SB_getFilegivenSeq 2 --from job.xml'

step "Destination profiles converted from a profile text file"
run 'cat destinations.sjp'
run 'zevxmlul SJP_ConvertsSJPtoXML destinations.sjp destinations.xml'
run 'zevxmlul show destinations.xml'

step "Listing, reading and walking the profiles"
run 'zevxmlul SJP_GetAllDestinationsFromFile destinations.xml'
run 'zevxmlul SJP_GetValueFromFile destinations.xml MAIL1 Subject'
run 'zevxmlul SJP_GetAllValues destinations.xml SHOP1'
run 'zevxmlul SJP_NextDestination destinations.xml FOLDER1 0 AccessMethod'
run 'zevxmlul walk destinations.xml Category'

step "Adding and changing profiles"
run 'zevxmlul SJP_AddNewProfile destinations.xml "Fax/Main Line" "Send the job by fax" 1.0 FAX1 "Software\Zevxmlul\Destinations\Fax" modem fax tif'
run -s 1 'zevxmlul SJP_AddNewProfile destinations.xml Fax2 "A second fax" 1.0 FAX1 "Software\Zevxmlul\Destinations\Fax2" modem fax tif'
run 'zevxmlul SJP_ModifyXMLFile destinations.xml MAIL1 AccessMethod smtps'
run 'zevxmlul SJP_ModifyXMLFile destinations.xml SHOP1 Priority high'
run 'zevxmlul walk destinations.xml AccessMethod'
run 'zevxmlul --json SJP_GetValueFromFile destinations.xml SHOP1 Priority'
run 'zevxmlul show destinations.xml'

printf '\nDone: every step gave the result expected.\n'
