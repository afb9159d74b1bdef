import pathlib
from typing import Any, Callable, Dict, Iterable, List, Tuple

"""Bad input through the bindings: an exception with the library's account of
it, never a crash, and the file as it was."""

import fcntl
import glob
import os
import re
import signal
import subprocess
import sys
import time
import threading

import pytest

import zevxmlul
from zevxmlul import _errors, _native, directory, printlist, profiles, records

BAD = b"caf\xc3\x28"  # a broken two-byte sequence
# The same bytes as a str, as os.fsdecode would give them.
BAD_STR = BAD.decode("utf-8", "surrogateescape")

BAD_CALLS = [
    ("directory", lambda f: directory.create_device(f, "printer", "D2", BAD)),
    ("directory", lambda f: directory.create_device(f, BAD_STR, "D2", "name")),
    ("directory", lambda f: directory.create_service(f, "D1", BAD, "print")),
    ("directory", lambda f: directory.create_settings(f, "D1", "T1", BAD)),
    ("directory", lambda f: directory.create_status(f, "D1", BAD_STR)),
    ("print_list", lambda f: printlist.add_parameter(f, "copies", "2", [BAD])),
    ("print_list", lambda f: printlist.add_file(f, BAD_STR, 1, "ps")),
    ("profiles", lambda f: profiles.add_profile(f, "New", BAD, "1", "NEW1", "k", "ftp", "print", "ps")),
    ("profiles", lambda f: profiles.modify(f, "MAIL1", "Category", BAD)),
    ("profiles", lambda f: profiles.modify(f, "MAIL1", BAD_STR, "x")),
]


@pytest.fixture
def targets(directory_file: pathlib.Path, print_list: pathlib.Path,
            profile_file: pathlib.Path) -> Dict[str, pathlib.Path]:
    return {"directory": directory_file, "print_list": print_list, "profiles": profile_file}


@pytest.mark.parametrize("target, call", BAD_CALLS, ids=[f"{t}-{i}" for i, (t, _) in enumerate(BAD_CALLS)])
def test_text_that_is_not_utf8_raises_and_leaves_the_file(targets: Dict[str, pathlib.Path], target: str, call: Callable[[Any], Any]) -> None:
    path = targets[target]
    before = path.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        call(path)
    error = raised.value
    assert error.result == -1000
    assert error.kind == "bad-argument"
    assert error.hresult == 0x80070459
    assert error.file == str(path)
    assert error.reason
    assert str(path) in str(error)
    assert path.read_bytes() == before


MISSING_OR_MALFORMED = [
    ("DIR_getXMLCode", lambda f: directory.get_xml_code(f), -5),
    ("DIR_createDevice", lambda f: directory.create_device(f, "printer", "D1", "n"), -2),
    ("PM_GetFileList", lambda f: printlist.get_file_list(f), 0),
    ("SB_getListOfFilesAndXMLCode", lambda f: records.read(f), -5),
    ("SB_getSortedCsbList", lambda f: records.read_sorted(f), -5),
    ("SJP_GetAllDestinationsFromFile", lambda f: profiles.destinations(f), 2),
    ("SJP_GetValueFromFile", lambda f: profiles.get_value(f, "MAIL1", "Category"), 0),
    ("SJP_ModifyXMLFile", lambda f: profiles.modify(f, "MAIL1", "Category", "x"), 33),
    ("SJP_LoadXMLFile", lambda f: profiles.ProfileFile(f), 0),
    ("SJP_NextDestination", lambda f: profiles.next_destination(f), 0),
]


@pytest.mark.parametrize("export, call, result", MISSING_OR_MALFORMED, ids=[e for e, _, _ in MISSING_OR_MALFORMED])
def test_a_missing_file_raises_its_result_and_kind(tmp_path: pathlib.Path, export: str, call: Callable[[Any], Any], result: int) -> None:
    path = tmp_path / "missing.xml"
    with pytest.raises(zevxmlul.Error) as raised:
        call(path)
    error = raised.value
    assert (error.function, error.result) == (export, result)
    assert error.kind == "file-missing"
    assert error.file == str(path)
    assert not path.exists()


@pytest.mark.parametrize("export, call, result", MISSING_OR_MALFORMED, ids=[e for e, _, _ in MISSING_OR_MALFORMED])
def test_a_malformed_file_raises_with_its_position(tmp_path: pathlib.Path, export: str, call: Callable[[Any], Any], result: int) -> None:
    path = tmp_path / "malformed.xml"
    path.write_text("<DEVICES>\n  <DEVICE>\n</DEVICES>\n")
    before = path.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        call(path)
    error = raised.value
    assert (error.function, error.result) == (export, result)
    assert error.kind == "not-well-formed"
    assert error.file == str(path)
    # Where the parser tells the position, it is the line of the stray end tag.
    assert error.line in (None, 3)
    assert str(path) in str(error)
    assert path.read_bytes() == before


def test_arguments_of_the_wrong_type_raise_type_error(directory_file: pathlib.Path) -> None:
    with pytest.raises(TypeError):
        directory.create_device(directory_file, "printer", 7, "name")  # type: ignore[arg-type]


def test_the_code_page_decides_how_text_is_encoded(profile_file: pathlib.Path) -> None:
    assert zevxmlul.code_page() == "UTF-8"
    with pytest.raises(zevxmlul.Error) as raised:
        zevxmlul.set_code_page("no-such-code-page")
    try:
        zevxmlul.set_code_page("ISO-8859-1")
        profiles.modify(profile_file, "MAIL1", "Category", "café")
        assert profiles.get_value(profile_file, "MAIL1", "Category") == "café"
        assert "café".encode("utf-8") in profile_file.read_bytes()
    finally:
        zevxmlul.set_code_page("UTF-8")
    assert profiles.get_value(profile_file, "MAIL1", "Category") == "café"
    assert raised.value.kind == "bad-argument"


def test_a_file_another_writer_holds_raises_file_in_use(directory_file: pathlib.Path) -> None:
    before = directory_file.read_bytes()
    assert zevxmlul.lock_timeout() == 10
    # Another writer's lock: a byte-range lock on the file itself.
    with open(directory_file, "r+b") as holder:
        fcntl.lockf(holder, fcntl.LOCK_EX)
        zevxmlul.set_lock_timeout(0)
        try:
            with pytest.raises(zevxmlul.Error) as raised:
                directory.create_device(directory_file, "printer", "D2", "n")
        finally:
            zevxmlul.set_lock_timeout(10)
    assert raised.value.kind == "file-in-use"
    assert raised.value.hresult == 0x80070020
    assert raised.value.file == str(directory_file)
    assert directory_file.read_bytes() == before
    directory.create_device(directory_file, "printer", "D2", "n")


def test_each_thread_sees_its_own_failure(tmp_path: pathlib.Path) -> None:
    # The calls run outside the interpreter lock, so the threads' failures
    # interleave; each Error must still name its own thread's file.
    errors, mismatches = [], []

    def fail_repeatedly(index: int) -> None:
        path = tmp_path / f"missing-{index}.xml"
        for _ in range(200):
            try:
                records.read(path)
            except zevxmlul.Error as error:
                if error.file != str(path) or error.kind != "file-missing":
                    mismatches.append((index, error.file, error.kind))
            else:
                errors.append(index)

    threads = [threading.Thread(target=fail_repeatedly, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors and not mismatches


_OUT_OF_MEMORY_CHILD = r"""
import resource, sys
import zevxmlul
from zevxmlul import check, printlist
zevxmlul.set_document_cache_limit(0)
printlist.get_file_list(sys.argv[1])  # the library and all it sets up once are in place
with open("/proc/self/maps") as maps:
    mapped = maps.read()
if "libasan" in mapped or "libtsan" in mapped:
    print("sanitized")
    sys.exit(0)
with open("/proc/self/statm") as statm:
    size = int(statm.read().split()[0]) * resource.getpagesize()
# Room for Python, not for a tree of the whole list.
resource.setrlimit(resource.RLIMIT_AS, (size + 40 * 1024 * 1024, resource.RLIM_INFINITY))
try:
    if sys.argv[2] == "check":
        check.check_file(sys.argv[1])
    else:
        printlist.add_file(sys.argv[1], "new.pdf", 0, "pdf")
    print("done")
except zevxmlul.OutOfMemoryError as error:
    print("out-of-memory", isinstance(error, MemoryError), isinstance(error, zevxmlul.Error), error.kind)
"""


@pytest.mark.parametrize("action", ["add", "check"])
def test_memory_that_runs_out_raises_memory_error_and_leaves_the_list(tmp_path: pathlib.Path,
                                                                      built_library: str,
                                                                      action: str) -> None:
    import os
    import subprocess
    import sys

    big = tmp_path / "big.xml"
    entries = "".join(f'<file sequence="{i}" type="pdf">document-number-{i}.pdf</file>\n'
                      for i in range(1, 230001))
    big.write_text(f'<?xml version="1.0"?>\n<printlist><parameters/><files>\n{entries}</files></printlist>\n')
    before = big.read_bytes()
    package = os.path.dirname(os.path.dirname(zevxmlul.__file__))
    paths = [package, os.environ.get("PYTHONPATH")]
    # The child loads the library under test, as this process does.
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, paths)),
                       **{zevxmlul.ENVIRONMENT_VARIABLE: built_library})
    child = subprocess.run([sys.executable, "-c", _OUT_OF_MEMORY_CHILD, str(big), action],
                           capture_output=True, text=True, timeout=120, env=environment)
    if child.stdout.strip() == "sanitized":
        pytest.skip("a sanitizer's shadow memory does not fit an address-space limit")
    assert child.stdout.strip() == "out-of-memory True True out-of-memory", child.stderr
    assert big.read_bytes() == before
    # Nothing beside it.
    assert [p.name for p in tmp_path.iterdir()] == ["big.xml"]


def test_ctrl_c_ends_a_lock_wait(directory_file: pathlib.Path, tmp_path: pathlib.Path,
                                 built_library: str) -> None:
    # A child process waits for the lock without limit; SIGINT must reach it
    # as KeyboardInterrupt at once, the file as it was.
    before = directory_file.read_bytes()
    script = tmp_path / "wait.py"
    script.write_text(
        "import sys, time, zevxmlul\n"
        "from zevxmlul import directory\n"
        "zevxmlul.set_lock_timeout(-1)\n"
        "print('waiting', flush=True)\n"
        "try:\n"
        "    directory.create_device(sys.argv[1], 'printer', 'D2', 'n')\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted', time.monotonic(), flush=True)\n"
        "    sys.exit(7)\n"
    )
    with open(directory_file, "r+b") as holder:
        fcntl.lockf(holder, fcntl.LOCK_EX)
        package = os.path.dirname(os.path.dirname(os.path.abspath(zevxmlul.__file__)))
        environment = dict(os.environ, PYTHONPATH=package,
                           **{zevxmlul.ENVIRONMENT_VARIABLE: built_library})
        child = subprocess.Popen([sys.executable, str(script), str(directory_file)],
                                 stdout=subprocess.PIPE, text=True, env=environment)
        assert child.stdout is not None
        assert child.stdout.readline() == "waiting\n"
        time.sleep(0.3)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    assert child.returncode == 7
    words = out.split()
    assert words[0] == "interrupted"
    # Far within the wait without limit; the figure itself is some 20 ms.
    assert float(words[1]) - sent < 5
    assert directory_file.read_bytes() == before


def _library_kinds() -> List[str]:
    """The names of the kinds of failure, as the library gives them, in the
    order of their values."""
    names: List[str] = []
    while True:
        name: bytes = _native.library().zevxmlul_error_kind_name(len(names))
        if name == b"unknown":
            return names
        names.append(name.decode("ascii"))


def test_the_kinds_the_package_names_are_the_ones_the_library_gives(built_library: str) -> None:
    kinds = _library_kinds()
    assert kinds[0] == "none" and len(set(kinds)) == len(kinds)
    doc = zevxmlul.Error.__doc__ or ""
    named = set(re.findall(r'"([a-z-]+)"', doc[doc.index("kind:"):doc.index("hresult:")]))
    for source in glob.glob(os.path.join(os.path.dirname(_errors.__file__), "*.py")):
        with open(source, encoding="utf-8") as text:
            named |= set(re.findall(r'kind "([a-z-]+)"', text.read()))
    assert named and named <= set(kinds), named - set(kinds)
    assert [kind for kind in kinds if _errors.error_class(kind) is zevxmlul.OutOfMemoryError] == ["out-of-memory"]
