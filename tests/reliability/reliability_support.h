#pragma once

// Helpers shared by the reliability tests: what a call did, as one string,
// calls run in a child process, and a look at what a file holds.

#include <functional>
#include <string>

#include "support/com_errors.h"
#include "zevxmlul/types.h"

namespace zevxmlul::test {

// What a call gave: its result ("1", "-3", "true") or, when it raised
// _com_error, "raised 0x........". Any other exception is "threw: what".
std::string outcome(const std::function<std::string()>& call);
inline std::string result(int code) { return std::to_string(code); }
inline std::string result(bool ok) { return ok ? "true" : "false"; }
inline std::string raisedText(HRESULT hr) { return "raised " + hex(hr); }

// Runs call in a forked child and hands back the string it produced; a child
// that dies gives "child died: ...". With fileSizeLimit set, the child may
// not write files past that many bytes (SIGXFSZ ignored, so the write fails
// with EFBIG as on a full file system).
std::string inChildProcess(const std::function<std::string()>& call, long fileSizeLimit = -1);

// Path of a fixture file of this folder.
std::string fixture(const std::string& name);

// Whether the file loads in a fresh cursor.
bool loads(const std::string& path);

// The DEVICEID texts of the devices directly under a root DEVICES, in order;
// empty when the file does not load.
std::string deviceIds(const std::string& path);
int deviceCount(const std::string& path);

// Whether a folder entry's name looks like a file a writer makes beside its
// target: a temporary file (".<name>.tmp", ".<name>.tmp-..."), a lock file
// (".<name>.lock", not on Windows, whose writers leave it) or a journal
// (".<name>.journal").
bool isTemporaryFileName(const std::string& name);
// How many of the folder's entries look like temporary files.
int strayTemporaryFiles(const std::string& folder);

}  // namespace zevxmlul::test
