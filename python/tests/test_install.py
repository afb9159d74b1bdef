import pathlib
from typing import Any, Callable, Dict, Iterable, Tuple

"""The package as a user installs it: pip from the source tree, without a
network, into a virtual environment; then the library found each way."""

import dataclasses
import inspect
import json
import os
import shutil
import subprocess
import sys
import venv

import pytest

import zevxmlul

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROGRAM = """
import sys, zevxmlul
from zevxmlul import directory
directory.create_version_and_devices(sys.argv[1])
directory.create_device(sys.argv[1], "printer", "D1", "Front desk")
print(zevxmlul.__file__)
print(directory.get_xml_code(sys.argv[1]).count("<DEVICEID>"))
"""


@pytest.fixture(scope="module")
def installed(tmp_path_factory: pytest.TempPathFactory) -> Tuple[pathlib.Path, str]:
    """A virtual environment with the package installed by pip."""
    root = tmp_path_factory.mktemp("venv")
    venv.create(root, with_pip=True)
    python = str(root / "bin" / "python")
    subprocess.run(
        [python, "-m", "pip", "install", "--no-index", "--disable-pip-version-check", "--quiet", SOURCE],
        check=True, cwd=root, env=_environment())
    return root, python


def _environment(**extra: str) -> Dict[str, str]:
    environment = {key: value for key, value in os.environ.items()
                   if key not in (zevxmlul.ENVIRONMENT_VARIABLE, "PYTHONPATH")}
    environment.update(extra)
    return environment


def _run(python: str, cwd: pathlib.Path, **extra: str) -> "subprocess.CompletedProcess[str]":
    return subprocess.run([python, "-c", PROGRAM, str(cwd / "devices.xml")], cwd=cwd, env=_environment(**extra),
                          capture_output=True, text=True)


def test_pip_installs_from_the_source_tree_and_the_variable_names_the_library(
        installed: Tuple[pathlib.Path, str], tmp_path: pathlib.Path, built_library: str) -> None:
    root, python = installed
    run = _run(python, tmp_path, **{zevxmlul.ENVIRONMENT_VARIABLE: built_library})
    assert run.returncode == 0, run.stderr
    location, devices = run.stdout.split()
    assert location.startswith(str(root)) and devices == "1"


def test_the_package_has_the_version_of_the_library(installed: Tuple[pathlib.Path, str], tmp_path: pathlib.Path) -> None:
    _, python = installed
    metadata = subprocess.run([python, "-c", "import importlib.metadata as m; print(m.version('zevxmlul'))"],
                              cwd=tmp_path, env=_environment(), capture_output=True, text=True, check=True)
    assert metadata.stdout.strip() == zevxmlul.__version__ == zevxmlul.library_version()


def test_a_library_in_the_package_folder_is_found(installed: Tuple[pathlib.Path, str], tmp_path: pathlib.Path,
                                                  built_library: str) -> None:
    _, python = installed
    package = subprocess.run([python, "-c", "import zevxmlul, os; print(os.path.dirname(zevxmlul.__file__))"],
                             cwd=tmp_path, env=_environment(), capture_output=True, text=True, check=True)
    folder = package.stdout.strip()
    copy = os.path.join(folder, "libzevxmlul.so.1")
    shutil.copy(built_library, copy)
    try:
        run = _run(python, tmp_path)
        assert run.returncode == 0, run.stderr
    finally:
        os.remove(copy)


def test_a_missing_library_is_named_in_the_error(installed: Tuple[pathlib.Path, str], tmp_path: pathlib.Path) -> None:
    _, python = installed
    missing = str(tmp_path / "nowhere" / "libzevxmlul.so")
    run = _run(python, tmp_path, **{zevxmlul.ENVIRONMENT_VARIABLE: missing})
    assert run.returncode != 0
    assert "LibraryNotFound" in run.stderr and missing in run.stderr
    assert "cannot load libzevxmlul" in run.stderr


def test_the_installed_metadata_has_licence_readme_and_types(installed: Tuple[pathlib.Path, str],
                                                             tmp_path: pathlib.Path) -> None:
    _, python = installed
    program = ("import importlib.metadata as m, importlib.resources as r, json; d = m.distribution('zevxmlul'); "
               "print(json.dumps([d.metadata['License'], d.metadata['Description-Content-Type'], "
               "d.metadata.get_payload(), r.files('zevxmlul').joinpath('py.typed').is_file(), "
               "bool(d.read_text('LICENSE'))]))")
    run = subprocess.run([python, "-c", program], cwd=tmp_path, env=_environment(), capture_output=True, text=True,
                         check=True)
    licence, content_type, readme, typed, licence_file = json.loads(run.stdout)
    assert (licence, content_type, typed, licence_file) == ("MIT", "text/markdown", True, True)
    assert readme.startswith("# zevxmlul for Python")


def test_every_public_function_says_what_it_raises() -> None:
    missing = []
    for module in (zevxmlul, zevxmlul.directory, zevxmlul.printlist, zevxmlul.records, zevxmlul.profiles):
        for name in module.__all__:
            member = getattr(module, name)
            functions = [(name, member)] if inspect.isfunction(member) else []
            # A dataclass's generated __init__ raises only what Python's own do.
            if inspect.isclass(member) and not issubclass(member, BaseException) \
                    and not dataclasses.is_dataclass(member):
                functions += [(f"{name}.{key}", value) for key, value in vars(member).items()
                              if inspect.isfunction(value) and (not key.startswith("_") or key == "__init__")]
            for label, function in functions:
                if "raise" not in (inspect.getdoc(function) or "").lower():
                    missing.append(f"{module.__name__}.{label}")
    assert not missing
