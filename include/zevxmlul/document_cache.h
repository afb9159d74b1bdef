#pragma once

// The per-process cache of parsed documents.
//
// Every exported function works on a whole file. So that a host making many
// calls on one file does not pay for parsing it each time, a call puts the
// document it parsed (or wrote) into a cache kept by path, and the next call
// on that path takes it from there instead of parsing the file again, but
// only if the file still has the stamp it had: the same device and inode,
// size, modification time and status-change time (in nanoseconds, from
// fstat of the file the call has just opened). So a change made by any other
// writer, another process or a text editor included, is seen at the next
// call, because any change gives the file a new stamp. File times advance
// in steps, and a rewrite in place at the same size within the step of the
// last change keeps the stamp; so until the clock has moved a whole step
// past the file's times (on Linux a few milliseconds on local file systems,
// two seconds where times are kept in whole seconds; on Windows a tenth of a
// second more), a document is taken from the cache only if the file's bytes
// are still those the library itself last wrote or checked there, which the
// call then reads to tell.
//
// Those bytes are told by a 64-bit SipHash-2-4 digest under a 128-bit key
// drawn from the system's random source when the process first needs it and
// kept only in its memory. This protects against a program that rewrites
// the file in place within that step and chooses its bytes so that their
// digest matches the old content's: without the key it cannot do better
// than chance, 2^-64 a try, so the cache does not hand back the old
// document. It does not protect against a program that can read this
// process's memory (and so the key), nor where the stamp itself cannot be
// trusted (see below: turn the cache off there); where the system gives no
// random key, no content is told by its digest, and such calls parse the
// file.
//
// A document that an edit left in a form its own file would not load back
// to (indentation-like text beside child elements, for one) never stands
// for the file: the next call that finds it in the cache checks it, drops
// it and parses the file instead.
//
// Calls that only read a file share its cached document: any number of
// them, on any threads, read one document at once, and none of them changes
// it or waits for another. A writing call has its document to itself while
// it holds the file's writer lock: it takes the cached one when no reader
// holds it, and otherwise parses the file, so that a reader that began
// before the write goes on reading the content it found, whole, and one
// that begins after it reads the new content. Once written, the writer's
// document replaces the cached one; a failed write drops it. A document
// that readers still hold goes when the last of them ends. A cursor that a host holds (from
// SJP_LoadXMLFile, DIR_getXMLCode or its own ReadFromFile) owns its document
// and never sees the cache.
//
// The cache holds at most a bounded amount of parsed documents, counted as
// ten bytes of memory for each byte of their files; the least recently used
// go first. It keeps them only for files called on lately (within the reach
// of that bound, counting the documents of the files called on since); of
// any other file it keeps just the document of the latest call, until the
// next call on such a file. So a host that makes one call on each of many
// files holds no more than that one document between calls.
//
// The document of the latest call is kept whatever its size, so that a file
// whose document is larger than the bound is not parsed again at every call
// on it. Such a document is kept alone, and only until a call on another
// file begins, which frees it first: beyond the bound the cache holds at
// most that one document, and never two large ones at once.
//
// The bound follows the machine: unless SetDocumentCacheLimit says
// otherwise, it is a 32nd of the physical memory, at least 64 MB
// (kDefaultDocumentCacheLimit) and, in a 32-bit process, at most 256 MB
// (DefaultDocumentCacheLimit gives it). CurrentDocumentCacheCounts tells
// how many calls took their document from the cache and how many parsed
// their file, and how many documents the cache did not keep or let go.
//
// Turn the cache off (a limit of 0) on a file system whose stamps cannot be
// trusted to change with the content: some network file systems, and file
// systems whose times are coarser than the rate at which other programs
// rewrite a file in place at an unchanged size.

#include <cstddef>
#include <cstdint>

#include "zevxmlul/export.h"

namespace zevxmlul {

/// The least default bound, 64 MB: the default on a machine of 2 GB of
/// memory or less (see DefaultDocumentCacheLimit).
constexpr std::size_t kDefaultDocumentCacheLimit = std::size_t{64} << 20;

/// The bound that applies until SetDocumentCacheLimit is called.
/// @return a 32nd of the machine's physical memory, at least
///         kDefaultDocumentCacheLimit, and at most 256 MB in a 32-bit
///         process; kDefaultDocumentCacheLimit when the system does not say
///         how much memory it has.
/// Thread rule: safe from any thread.
ZEVXMLUL_API std::size_t ZEVXMLUL_CALL DefaultDocumentCacheLimit() noexcept;

/// Sets how many bytes of parsed documents the cache may hold, or turns it
/// off.
///
/// Documents beyond the new bound leave the cache at once, least recently
/// used first, but for the most recently kept one, which stays whatever its
/// size (see above).
/// @param[in] bytes  the bound, in bytes of memory (ten per byte of file);
///                   0 turns the cache off and empties it.
/// Thread rule: applies to the whole process; safe to call from any thread at
/// any time. A call already running keeps its document and puts it back
/// under the bound in force when it ends.
ZEVXMLUL_API void ZEVXMLUL_CALL SetDocumentCacheLimit(std::size_t bytes) noexcept;

/// The bound the cache currently works to.
/// @return the bytes last given to SetDocumentCacheLimit, or
///         DefaultDocumentCacheLimit() when it was never called; 0 when the
///         cache is off.
/// Thread rule: safe from any thread.
ZEVXMLUL_API std::size_t ZEVXMLUL_CALL DocumentCacheLimit() noexcept;

/// What the cache has done since the process started, and what it holds.
/// The counts only grow; a host compares two readings, taken before and
/// after the calls it cares about.
struct DocumentCacheCounts {
    /// Calls whose document was taken from the cache.
    std::uint64_t reused = 0;
    /// Calls that parsed their file while the cache was on.
    std::uint64_t parsed = 0;
    /// Documents that a call ended with and the cache did not keep: their
    /// file's stamp could not tell their content from a later one, or
    /// memory ran out. (With the cache off nothing is counted.)
    std::uint64_t notKept = 0;
    /// Documents of unchanged files that the cache let go: to stay within
    /// its bound, for a file not called on lately, or for
    /// SetDocumentCacheLimit.
    std::uint64_t dropped = 0;
    /// Documents let go because their file had changed.
    std::uint64_t stale = 0;
    /// Bytes of documents held now, as counted against the bound; more than
    /// the bound only while it holds the one document larger than it.
    std::size_t heldBytes = 0;
    /// Documents held now (a document a call is working on is not held).
    std::size_t heldDocuments = 0;
};

/// Reads the cache's counts.
/// @return the counts now; all 0 in a process that never had the cache on.
/// Thread rule: safe from any thread; the counts of calls still running
///         on other threads may or may not be in.
ZEVXMLUL_API DocumentCacheCounts ZEVXMLUL_CALL CurrentDocumentCacheCounts() noexcept;

}  // namespace zevxmlul
