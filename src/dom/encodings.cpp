// windows-1252 for a libxml2 built without iconv (the Windows build's):
// documents that declare it load and are written back in it, as they are
// where iconv supplies it. Where libxml2 already knows it, nothing changes.

#include <libxml/encoding.h>

#include <cstdint>

#include "dom/internal.h"

namespace zevxmlul::dom {

namespace {

// What windows-1252 puts at 0x80-0x9F; 0 marks the five undefined bytes.
// Every other byte is the Latin-1 character of the same number.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::uint32_t CodePointOf(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

// The windows-1252 byte of a character, 0 when it has none.
unsigned char ByteOf(std::uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (kHighControls[i] == c && c != 0) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// libxml2's converter contract: *inlen and *outlen come in as the sizes and
// go out as what was consumed and written; -2 stops at a byte or character
// that has no counterpart.
int FromWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen) {
        const std::uint32_t c = CodePointOf(in[read]);
        if (c == 0 && in[read] != 0) {
            result = -2;
            break;
        }
        const int width = c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        if (written + width > *outlen) break;
        if (width == 1) {
            out[written] = static_cast<unsigned char>(c);
        } else if (width == 2) {
            out[written] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[written + 1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            out[written] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[written + 1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[written + 2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        written += width;
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

int ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (in == nullptr) {  // a flush: nothing is held back
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen && written < *outlen) {
        const unsigned char lead = in[read];
        const int width = lead < 0x80 ? 1 : (lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4));
        if (read + width > *inlen) break;  // the rest of the character comes with the next piece
        std::uint32_t c = width == 1 ? lead : lead & (0x7F >> width);
        for (int k = 1; k < width; ++k) c = (c << 6) | (in[read + k] & 0x3F);
        const unsigned char byte = ByteOf(c);
        if (byte == 0 && c != 0) {
            result = -2;
            break;
        }
        out[written++] = byte;
        read += width;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

}  // namespace

void AddMissingEncodings() {
    xmlCharEncodingHandlerPtr known = xmlFindCharEncodingHandler("windows-1252");
    if (known != nullptr) {
        xmlCharEncCloseFunc(known);
        return;
    }
    // libxml2 keeps the handler for the life of the process.
    xmlNewCharEncodingHandler("windows-1252", &FromWindows1252, &ToWindows1252);
    xmlAddEncodingAlias("windows-1252", "CP1252");
}

}  // namespace zevxmlul::dom
