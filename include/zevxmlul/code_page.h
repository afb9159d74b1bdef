#pragma once

#include "zevxmlul/export.h"

namespace zevxmlul {

/// Chooses the code page of every 8-bit string the library takes or gives.
///
/// Names, texts and values passed to CXmlCursor and the exports, and the
/// strings they hand back, are in this code page; so are profile text files
/// read by SJP_ConvertsSJPtoXML (unless they start with a UTF-8 or UTF-16
/// byte-order mark). Documents on disk stay UTF-8. On Linux paths stay
/// bytes; on Windows they are read in this code page too and opened through
/// the UTF-16 file functions. The default is "UTF-8" on Linux and the
/// process's ANSI code page on Windows ("windows-1252" on a western system),
/// so that 8-bit strings mean what they mean to every other Windows program.
/// The name is checked at once against the
/// platform's converters: "windows-1252", "ISO-8859-1", "CP850" and the like.
/// @param[in] name Encoding name, case-insensitive; null or unknown is refused.
/// @return true when the code page is now name; false, with the previous code
///         page kept and LastError() of kind ErrorKind::BadArgument, when the
///         name is null or not known.
/// Thread rule: process-wide; set it once at start-up. A call that is already
/// converting on another thread finishes with the code page it began with.
ZEVXMLUL_API bool ZEVXMLUL_CALL SetCodePage(const char* name);

/// Returns the name of the code page chosen by SetCodePage().
///
/// @return The name as it was given to SetCodePage(), else the default named
///         above ("UTF-8" on Linux, "windows-1252" or "CP<number>" on
///         Windows); the pointer stays valid for the life of the process.
/// Thread rule: any thread.
ZEVXMLUL_API const char* ZEVXMLUL_CALL CodePage();

}  // namespace zevxmlul
