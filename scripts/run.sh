#!/usr/bin/env bash
# Builds the project, installs the zevxmlul tool under build/install/ and runs
# its main job: the walkthrough of examples/walkthrough.sh, which keeps a
# device directory, a print list and destination profiles with the tool and
# shows every file it makes. At the end it says how to call the tool by name.
# Usage: scripts/run.sh [--keep] [--link]
#   --keep  leaves the walkthrough's files in place
#   --link  also puts a link to the tool into ~/.local/bin
# JOBS=N limits the parallel build jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

walk_options=()
link=no
for option in "$@"; do
    case $option in
        --link) link=yes ;;
        --keep) walk_options+=("$option") ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "scripts/run.sh: unknown option $option (see scripts/run.sh --help)" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh

echo "Building zevxmlul in build/ ..."
mkdir -p build
log=build/run-build.log
prefix=$root/build/install
# The tool and the examples are asked for by name, so that a build folder
# configured without them still serves. Only the library and the tool are
# installed: what a user of the tool needs, its manual page included.
if ! { cmake -S . -B build -G Ninja -DZEVXMLUL_BUILD_TOOL=ON -DZEVXMLUL_BUILD_EXAMPLES=ON &&
       cmake --build build -j "${JOBS:-$(nproc)}" --target zevxmlul_tool &&
       cmake --install build --prefix "$prefix" --component runtime &&
       cmake --install build --prefix "$prefix" --component tool; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "scripts/run.sh: the build failed; the whole log is in $log" >&2
    exit 1
fi
tool=$prefix/bin/zevxmlul

examples/walkthrough.sh "$tool" "${walk_options[@]}"

echo
if [ "$link" = yes ]; then
    mkdir -p "$HOME/.local/bin"
    ln -sfn "$tool" "$HOME/.local/bin/zevxmlul"
    echo "zevxmlul is linked from $HOME/.local/bin/zevxmlul to $tool."
    case ":$PATH:" in
        *":$HOME/.local/bin:"*) echo "That folder is on your PATH: call it as  zevxmlul --help" ;;
        *) echo "That folder is not on your PATH; add it with:"
           echo "    export PATH=\"\$HOME/.local/bin:\$PATH\"" ;;
    esac
else
    echo "zevxmlul is installed at $tool"
    echo "To call it by name (and read man zevxmlul) in this shell:"
    echo "    export PATH=\"$prefix/bin:\$PATH\" MANPATH=\"$prefix/share/man:\${MANPATH:-}\""
    echo "    source \"$prefix/share/bash-completion/completions/zevxmlul\"   # completion, if you like"
    echo "    zevxmlul --help"
    echo "(scripts/run.sh --link puts a link to it into ~/.local/bin instead)"
fi
