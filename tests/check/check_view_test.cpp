// The check's view of a file: its table of elements, made as the parser
// goes (for a large file), against the same table made from the finished
// tree; and the search of the bytes for a text as they pass the parser
// input, wherever the pieces they come in end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dom/check_view.h"
#include "dom/parsing.h"
#include "support/test_files.h"

namespace zevxmlul::dom {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Everything the view says of each element, one line per element.
std::vector<std::string> TableOf(const CheckView& view) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < view.elements().size(); ++i) {
        const ViewElement& e = view.elements()[i];
        std::string row = std::string(e.name) + " parent=" + std::to_string(e.parent) +
                          " first=" + std::to_string(e.firstChild) +
                          " next=" + std::to_string(e.nextSibling) +
                          " line=" + std::to_string(e.line) + " depth=" + std::to_string(e.depth) +
                          " flags=" + std::to_string(e.hasSoleText) + std::to_string(e.ownData) +
                          std::to_string(e.ownCData) + std::to_string(e.otherNodes) +
                          std::to_string(e.inNamespace) + std::to_string(e.xmlSpacePreserve) +
                          " text=[" + std::string(view.TextOf(static_cast<int>(i))) + "]";
        const auto [first, last] = view.Attributes(static_cast<int>(i));
        for (auto attribute = first; attribute != last; ++attribute)
            row +=
                " " + std::string(attribute->first) + "=\"" + std::string(attribute->second) + "\"";
        rows.push_back(row);
    }
    return rows;
}

// Whether the bytes are ASCII-compatible text that the steps below can
// add to: neither UTF-16 nor begun by a byte-order mark.
bool Extensible(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == '<' && bytes[1] != '\0';
}

// The bytes followed by a comment of over a megabyte: a file that large is
// parsed as it is read, and its elements are listed as they are parsed.
std::string Padded(const std::string& bytes) {
    return bytes + "\n<!--" + std::string(std::size_t{1} << 20, 'p') + "-->\n";
}

// The bytes with an empty document type declaration on the first line, or
// an empty string where they have one already: with a declaration the
// elements are listed from the finished tree, since entities could have put
// elements into it that the parse never announced.
std::string WithDocumentType(const std::string& bytes) {
    if (bytes.find("<!DOCTYPE") != std::string::npos) return {};
    const std::size_t declarationEnd = bytes.rfind("<?xml", 0) == 0 ? bytes.find("?>") : 0;
    if (declarationEnd == std::string::npos) return {};
    const std::size_t at = declarationEnd == 0 ? 0 : declarationEnd + 2;
    return bytes.substr(0, at) + "<!DOCTYPE any []>" + bytes.substr(at);
}

// The documents to list: every XML file of the suite, and every stored
// fuzz input (its document part, before the calls some targets read after
// it).
std::vector<std::string> Documents() {
    std::vector<std::string> documents;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(ZEVXMLUL_TEST_ROOT))) {
        if (entry.path().extension() == ".xml")
            documents.push_back(readFile(entry.path().string()));
    }
    for (const char* folder : {"corpus", "regressions"}) {
        const std::filesystem::path inputs = std::filesystem::path(ZEVXMLUL_FUZZ_INPUTS) / folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(inputs)) {
            if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
                continue;
            const std::string input = readFile(entry.path().string());
            documents.push_back(input.substr(0, input.find("\n%%\n")));
        }
    }
    return documents;
}

TEST(CheckView, TheTableMadeAsTheParserGoesIsTheTableOfTheFinishedTree) {
    TempDir dir;
    const std::string copy = dir.file("copy.xml");
    const auto tableOf = [&](const std::string& bytes, bool& loaded) {
        writeFile(copy, bytes);
        const CheckView view(copy);
        loaded = view.loaded();
        return TableOf(view);
    };
    int compared = 0;
    for (const std::string& bytes : Documents()) {
        bool loaded = false;
        const std::vector<std::string> expected = tableOf(bytes, loaded);
        if (!loaded || !Extensible(bytes)) continue;
        SCOPED_TRACE(bytes.substr(0, 200));
        EXPECT_EQ(tableOf(Padded(bytes), loaded), expected);
        EXPECT_TRUE(loaded);
        const std::string withType = WithDocumentType(bytes);
        if (!withType.empty()) {
            EXPECT_EQ(tableOf(Padded(withType), loaded), expected);
            EXPECT_TRUE(loaded);
        }
        ++compared;
    }
    // The rule fixtures, the corpus and the fuzz inputs, at the least.
    EXPECT_GT(compared, 80);
}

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

TEST(CheckView, TheTextSoughtAsTheBytesPassIsFoundWhereverThePiecesEnd) {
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
