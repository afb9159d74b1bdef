"""The examples of docs/guide.md, taken out of it and run, each in an empty
folder: C++ and C programs compiled against the library of this build, the
Python program over the package of the source tree, the shell script with
the tool of this build first on PATH. Each must print exactly the output the
guide shows after it.

A block belongs to an example when the line before it is
`<!-- example NAME -->`; the blocks of one name are joined in order. The
block after `<!-- output NAME -->` is what NAME prints.

Usage: guide_test.py GUIDE --cxx CXX --cc CC --include DIR... --library FILE
                     --tool FILE --python PYTHON --package DIR
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile
from typing import Dict, List, Tuple

MARK = re.compile(r"^<!-- (example|output) (\S+) -->$")


def blocks(guide: str) -> Tuple[Dict[str, str], Dict[str, str]]:
    examples: Dict[str, str] = {}
    outputs: Dict[str, str] = {}
    lines = guide.split("\n")
    for index, line in enumerate(lines):
        match = MARK.match(line)
        if not match:
            continue
        kind, name = match.groups()
        if not lines[index + 1].startswith("```"):
            raise SystemExit(f"guide_test: no code block after {line!r}")
        end = lines.index("```", index + 2)
        text = "\n".join(lines[index + 2:end]) + "\n"
        if kind == "example":
            examples[name] = examples.get(name, "") + ("\n" if name in examples else "") + text
        else:
            outputs[name] = text
    return examples, outputs


def commands(name: str, options: argparse.Namespace) -> List[List[str]]:
    library = os.path.realpath(options.library)
    includes = [f"-I{folder}" for folder in options.include]
    link = [f"-L{os.path.dirname(library)}", "-lzevxmlul", f"-Wl,-rpath,{os.path.dirname(library)}"]
    if name.endswith(".cpp"):
        return [[options.cxx, "-std=c++17", "-Wall", "-Wextra", "-Werror", *includes, name, *link, "-o", "program"],
                ["./program"]]
    if name.endswith(".c"):
        return [[options.cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", *includes, name, *link,
                 "-o", "program"], ["./program"]]
    if name.endswith(".py"):
        return [[options.python, name]]
    if name.endswith(".sh"):
        return [["bash", name]]
    raise SystemExit(f"guide_test: no way to run {name}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("guide")
    for option in ("--cxx", "--cc", "--library", "--tool", "--python", "--package"):
        parser.add_argument(option, required=True)
    parser.add_argument("--include", action="append", required=True)
    options = parser.parse_args()
    with open(options.guide, encoding="utf-8") as file:
        examples, outputs = blocks(file.read())

    environment = dict(os.environ)
    environment["PATH"] = os.path.dirname(os.path.realpath(options.tool)) + os.pathsep + environment["PATH"]
    environment["PYTHONPATH"] = options.package
    environment["ZEVXMLUL_LIBRARY"] = os.path.realpath(options.library)

    failures = []
    for interface in (".cpp", ".c", ".py", ".sh"):
        if not any(name.endswith(interface) for name in examples):
            failures.append(f"the guide has no example ending in {interface}")
    for name, source in examples.items():
        if name not in outputs:
            failures.append(f"{name}: the guide shows no output for it")
            continue
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
                file.write(source)
            printed = ""
            for command in commands(name, options):
                run = subprocess.run(command, cwd=folder, env=environment, capture_output=True, text=True)
                if run.returncode != 0:
                    failures.append(f"{name}: {' '.join(command)} exited {run.returncode}:\n{run.stdout}{run.stderr}")
                    break
                printed = run.stdout
            else:
                if printed != outputs[name]:
                    difference = "".join(difflib.unified_diff(outputs[name].splitlines(True), printed.splitlines(True),
                                                              "the guide shows", "the example printed"))
                    failures.append(f"{name} printed other than the guide shows:\n{difference}")
    for failure in failures:
        print("guide_test:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"guide_test: {len(examples)} examples ran and printed what the guide shows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
