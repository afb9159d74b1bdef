#pragma once

// The failures of a cursor step that the cursor's members and the library's
// own calls on a cursor (CursorCalls) share: a step without the document or
// position it needs, and a file or text that did not load.

#include <memory>
#include <string>

#include "dom/dom.h"

namespace zevxmlul::cursor {

// Raises _com_error(E_POINTER), kind Internal: a cursor used without what the
// step needs (its document, a position) is a fault of the caller's sequence.
[[noreturn]] void RaiseInternal(std::string why);
dom::Document& RequireDocument(const std::shared_ptr<dom::Document>& document);
// which names the position in the message ("main position").
void RequirePosition(const dom::Node& position, const char* which);

// Records why a file or text did not load as the calling thread's last
// failure. A document past one of the library's limits is well-formed: the
// call is refused (raised), so that no caller takes the file for a broken one.
// Memory that ran out is no outcome of the load but a failure of the call: it
// raises E_OUTOFMEMORY.
void RecordLoadFailure(const dom::LoadFailure& failure, std::string file);

}  // namespace zevxmlul::cursor
