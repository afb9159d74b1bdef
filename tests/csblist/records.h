#pragma once

#include <cstdint>
#include <string>

#include "zevxmlul/csblist.h"

namespace zevxmlul::test {

inline CsbFile record(CString name, std::int32_t sequence = 0, CString type = "") {
    CsbFile file;
    file.SetFileName(std::move(name));
    file.sequenceNum = sequence;
    file.SetFileType(std::move(type));
    return file;
}

// "name:sequence:type" for each record, separated by spaces, so that a
// whole list compares in one assertion with a readable message.
inline std::string describe(const CsbFileList& list) {
    std::string text;
    for (const CsbFile& file : list) {
        if (!text.empty()) text += ' ';
        text +=
            file.GetFileName() + ':' + std::to_string(file.sequenceNum) + ':' + file.GetFileType();
    }
    return text;
}

// The file names only, separated by spaces.
inline std::string namesOf(const CsbFileList& list) {
    std::string text;
    for (const CsbFile& file : list) {
        if (!text.empty()) text += ' ';
        text += file.GetFileName();
    }
    return text;
}

}  // namespace zevxmlul::test
