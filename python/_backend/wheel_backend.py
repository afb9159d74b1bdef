"""A build backend that needs only the standard library.

It packs the zevxmlul package folder into a pure-Python wheel (and the
source tree into an sdist), so that pip builds and installs the package
without downloading a build tool. The metadata comes from pyproject.toml.
"""

import base64
import hashlib
import io
import os
import tarfile
import zipfile

try:
    import tomllib
except ImportError:  # Python before 3.11
    tomllib = None

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "zevxmlul"
# The licence: beside pyproject.toml in an sdist, one folder up in the
# project's source tree.
LICENSE_FILES = [os.path.join(HERE, "LICENSE"), os.path.join(os.path.dirname(HERE), "LICENSE")]
WHEEL_TAG = "py3-none-any"


def _project():
    with open(os.path.join(HERE, "pyproject.toml"), "rb") as file:
        if tomllib is not None:
            return tomllib.load(file)["project"]
        # The few one-line "key = value" entries of [project] are all we need:
        # strings, lists of strings and inline tables of strings.
        project, inside = {}, False
        for line in file.read().decode("utf-8").splitlines():
            line = line.strip()
            if line.startswith("[") and "=" not in line:
                inside = line == "[project]"
            elif inside and "=" in line:
                key, value = (part.strip() for part in line.split("=", 1))
                project[key] = _toml_value(value)
        return project


def _toml_value(value):
    if value.startswith("{"):
        pairs = (item.split("=", 1) for item in value.strip("{}").split(",") if "=" in item)
        return {key.strip(): item.strip().strip('"') for key, item in pairs}
    if value.startswith("["):
        return [item.strip().strip('"') for item in value.strip("[]").split(",") if item.strip()]
    return value.strip('"')


def _license_file():
    return next((name for name in LICENSE_FILES if os.path.isfile(name)), None)


def _metadata():
    project = _project()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project.get('description', '')}",
    ]
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    license_text = project.get("license", {}).get("text")
    if license_text:
        lines.append(f"License: {license_text}")
    if _license_file():
        lines.append("License-File: LICENSE")
    lines += [f"Classifier: {classifier}" for classifier in project.get("classifiers", [])]
    body = ""
    if "readme" in project:
        lines.append("Description-Content-Type: text/markdown")
        with open(os.path.join(HERE, project["readme"]), encoding="utf-8") as readme:
            body = "\n" + readme.read()
    return project, "\n".join(lines) + "\n" + body


def _package_files():
    root = os.path.join(HERE, PACKAGE)
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d != "__pycache__")
        for name in sorted(files):
            if name.endswith((".pyc", ".pyo")):
                continue
            full = os.path.join(folder, name)
            yield full, os.path.relpath(full, HERE).replace(os.sep, "/")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"{name},sha256={digest},{len(data)}"


def _dist_info_files():
    project, metadata = _metadata()
    dist_info = f"{project['name']}-{project['version']}.dist-info"
    wheel = f"Wheel-Version: 1.0\nGenerator: zevxmlul wheel_backend\nRoot-Is-Purelib: true\nTag: {WHEEL_TAG}\n"
    files = {f"{dist_info}/METADATA": metadata, f"{dist_info}/WHEEL": wheel}
    license_file = _license_file()
    if license_file:
        with open(license_file, encoding="utf-8") as licence:
            files[f"{dist_info}/LICENSE"] = licence.read()
    return project, dist_info, files


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    _, dist_info, files = _dist_info_files()
    os.makedirs(os.path.join(metadata_directory, dist_info), exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(metadata_directory, name), "w", encoding="utf-8") as file:
            file.write(content)
    return dist_info


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project, dist_info, extra = _dist_info_files()
    wheel_name = f"{project['name']}-{project['version']}-{WHEEL_TAG}.whl"
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for full, name in _package_files():
            with open(full, "rb") as file:
                data = file.read()
            wheel.writestr(name, data)
            records.append(_record_line(name, data))
        for name, content in extra.items():
            data = content.encode("utf-8")
            wheel.writestr(name, data)
            records.append(_record_line(name, data))
        records.append(f"{dist_info}/RECORD,,")
        wheel.writestr(f"{dist_info}/RECORD", "\n".join(records) + "\n")
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    project, metadata = _metadata()
    base = f"{project['name']}-{project['version']}"
    sdist_name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, sdist_name), "w:gz") as sdist:
        for name in ("pyproject.toml", "README.md", "_backend/wheel_backend.py"):
            sdist.add(os.path.join(HERE, name), f"{base}/{name}")
        if _license_file():
            sdist.add(_license_file(), f"{base}/LICENSE")
        for full, name in _package_files():
            sdist.add(full, f"{base}/{name}")
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = metadata.encode("utf-8")
        info.size = len(data)
        sdist.addfile(info, io.BytesIO(data))
    return sdist_name
