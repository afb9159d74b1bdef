/*
 * Loads and writes a cursor's document through the cache, counts sibling elements and finds one by
 * its key text. The work is done in the DOM layer; the code here checks that the cursor has what
 * the step needs, then moves its main and child positions to match the result.
 */
#include "cursor/cursor_calls.h"

#include <utility>

#include "cursor/cursor_failures.h"
#include "dom/dom.h"
#include "frame/code_page.h"

namespace zevxmlul {

using cursor::RaiseInternal;
using cursor::RecordLoadFailure;
using cursor::RequireDocument;
using cursor::RequirePosition;

bool CursorCalls::LoadThroughCache(CXmlCursor& cursor, const CString& path, bool writerLockHeld) {
    dom::Document& document = RequireDocument(cursor.m_document);
    const bool loaded = document.loadThroughCache(path.c_str(), writerLockHeld);
    // Done on failure too, and before the failure is recorded: recording can raise, which would
    // leave the old positions set.
    cursor.ClearPositions();
    if (!loaded) RecordLoadFailure(document.lastFailure(), path);
    return loaded;
}

void CursorCalls::WriteThroughCache(CXmlCursor& cursor, const CString& path,
                                    const frame::FileLock& lock) {
    RequireDocument(cursor.m_document).saveThroughCache(path.c_str(), lock);
}

std::size_t CursorCalls::CountElementsFromMain(const CXmlCursor& cursor, const char* name) {
    return cursor.m_main ? dom::CountElementsNamedFrom(cursor.m_main, name) : 0;
}

CursorCalls::Seek CursorCalls::SeekByKey(CXmlCursor& cursor, const char* elementName,
                                         const char* keyName, const CString& keyText,
                                         bool missingKeyStops) {
    RequirePosition(cursor.m_main, "main position");
    const dom::Node parent = dom::ParentNode(cursor.m_main);
    if (!parent) RaiseInternal("the main position has no parent");
    // A text the code page cannot carry is in no document: it matches no key.
    const frame::ConvertedText text = frame::ToUtf8(keyText);
    // The byte FF occurs in no valid UTF-8, so this text equals no key. An empty string would not
    // do, as it matches candidates that lack the key child.
    const std::string wanted = text.ok() ? std::string(text.view()) : std::string("\xFF");
    dom::KeyMatch match;
    switch (dom::FindChildByKey(parent, elementName, keyName, wanted, missingKeyStops, match)) {
    case dom::KeySearch::Found:
        cursor.m_main = std::move(match.element);
        cursor.m_child = std::move(match.key);
        return Seek::Found;
    case dom::KeySearch::StoppedAtMissingKey:
        cursor.m_main = std::move(match.element);
        // Emptied so that the child position does not keep pointing at a key of the element the
        // cursor stood on before.
        cursor.m_child = dom::Node();
        return Seek::StoppedAtMissingKey;
    case dom::KeySearch::NotFound: break;
    }
    return Seek::NotFound;
}

}  // namespace zevxmlul
