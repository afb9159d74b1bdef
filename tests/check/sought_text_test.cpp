// The search of a document's bytes for a text as they pass the parser
// input, which spares the check a second read of a large file, wherever
// the pieces the bytes come in end.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dom/parsing.h"

namespace zevxmlul::dom {
namespace {

// Whether a parser input given text in pieces of pieceSize finds sought.
bool FoundInPieces(const std::string& text, std::string_view sought, std::size_t pieceSize) {
    ParserInput input{std::string_view(text)};
    input.lookFor(sought);
    std::vector<char> buffer(pieceSize);
    while (ParserInput::read(&input, buffer.data(), static_cast<int>(pieceSize)) > 0) {
    }
    EXPECT_TRUE(input.reachedEnd());
    return input.foundSought();
}

TEST(ParserInput, TheTextSoughtAsTheBytesPassIsFoundWhereverThePiecesEnd) {
    const std::vector<std::string> texts{"<a><b/></a>",
                                         "></",
                                         "x></",
                                         "></x",
                                         "<a>\n<b>t</b>\n</a>",
                                         "<a>> </a/>",
                                         "<a>>/</a><//>",
                                         ">>></",
                                         "<a/><b/>",
                                         "<e>" + std::string(97, ' ') + "></",
                                         ">",
                                         "/",
                                         "x",
                                         ">>//<<",
                                         "<a>" + std::string(50, '>') + "</a>"};
    for (const std::string& text : texts) {
        for (std::size_t pieceSize = 1; pieceSize <= text.size() + 1; ++pieceSize) {
            SCOPED_TRACE(text + ", pieces of " + std::to_string(pieceSize));
            EXPECT_EQ(FoundInPieces(text, "></", pieceSize), text.find("></") != std::string::npos);
            EXPECT_EQ(FoundInPieces(text, "/", pieceSize), text.find('/') != std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zevxmlul::dom
