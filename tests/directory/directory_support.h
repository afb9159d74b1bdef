#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/types.h"

namespace zevxmlul::test {

// The document of a file as element names, leaf texts and the non-empty
// values of the attributes the directory uses, walked with a cursor:
// `DEVICES(DEVICE{deviceType=T}(DEVICEID[D1],NAME[N1]))`. "not loaded" when
// the file does not load.
std::string TreeOfFile(const std::string& path);

// Names of the children of the index-th DEVICE directly inside the root
// DEVICES, separated by blanks.
std::string DeviceChildren(const std::string& path, int index = 0);

// The bytes the library writes for a document holding xml. A fixture that is
// written back unchanged holds these bytes afterwards; one that is not
// written keeps its own.
std::string Serialised(const std::string& xml);

// The bytes of a fixture file.
std::string FixtureText(const std::string& name);

// One directory file in a fresh folder; it does not exist until a test
// writes it.
class DirectoryTest : public ::testing::Test {
protected:
    const std::string& path() const { return m_path; }
    // Copies the fixture to path() and returns its bytes.
    std::string UseFixture(const std::string& name);
    std::string Tree() const { return TreeOfFile(m_path); }
    std::string Bytes() const { return readFile(m_path); }

private:
    TempDir m_dir;
    std::string m_path = m_dir.file("devices.xml");
};

}  // namespace zevxmlul::test
