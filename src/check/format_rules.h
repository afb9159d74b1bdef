#pragma once

// The rules of the three formats, each in a file of its own.

#include <string_view>

#include "check/findings.h"
#include "cursor/check_view.h"

namespace zevxmlul::check {

// The rules of one format, over the view of a loaded file whose root tells
// that format. Each adds what it finds.
void CheckDirectory(const cursor::CheckView& view, Findings& findings);
void CheckPrintList(const cursor::CheckView& view, Findings& findings);
void CheckProfiles(const cursor::CheckView& view, Findings& findings);

// Whether the SB_ readers take the whole of a sequence attribute as its
// number: white space, a sign, digits, nothing after them, within 32 bits.
bool IsWholeSequenceNumber(std::string_view text);

}  // namespace zevxmlul::check
