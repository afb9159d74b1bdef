// A valid print list of 230,000 file entries (14 MB) given to PM_AddFiles in
// a tool whose address space is held to a limit (ulimit -v). Whatever the
// limit, the list is never replaced by a new one: the call either adds its
// entry to the whole list and exits 0, or fails (exit 3 for memory that ran
// out) and leaves the file byte for byte, with no copy beside it.

#include <cstddef>
#include <filesystem>
#include <string>

#include "tool_fixture.h"

namespace zevxmlul::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // their shadow memory needs more than any limit here
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kEntries = 230000;

std::string LargePrintList() {
    std::string xml = "<?xml version=\"1.0\"?>\n<printlist><parameters/><files>\n";
    xml.reserve(static_cast<std::size_t>(kEntries) * 64);
    for (int i = 1; i <= kEntries; ++i)
        xml += "  <file sequence=\"" + std::to_string(i) + "\" type=\"pdf\">document-number-" +
               std::to_string(i) + ".pdf</file>\n";
    return xml + "</files></printlist>\n";
}

std::size_t Count(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

class MemoryLimit : public ToolTest {};

TEST_F(MemoryLimit, NeverReplacesAValidPrintList) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a ulimit -v";
    const std::string list = LargePrintList();
    ASSERT_GT(list.size(), 13u * 1000 * 1000);
    bool someFailed = false;
    bool someSucceeded = false;
    // Kilobytes, from too little to load the tool's libraries, through the
    // limits where loading the list runs out, to enough.
    for (const long limit : {20000L, 60000L, 100000L, 150000L, 160000L, 180000L, 200000L, 250000L,
                             400000L, 2000000L}) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        const std::string file = path("big.xml");
        writeFile(file, list);
        const std::string launch = "ulimit -v " + std::to_string(limit) + " && exec \"$0\" \"$@\"";
        const ToolRun result =
            runThrough({"bash", "-c", launch},
                       {"PM_AddFiles", file, "new.pdf", "--sequence", "0", "--type", "pdf"});
        EXPECT_FALSE(fileExists(file + ".unreadable")) << result;
        const std::string after = readFile(file);
        if (result.status == 0) {
            someSucceeded = true;
            EXPECT_EQ(Count(after, "<file "), static_cast<std::size_t>(kEntries) + 1) << result;
            EXPECT_NE(after.find(">new.pdf</file>"), std::string::npos) << result;
        } else {
            someFailed = true;
            EXPECT_EQ(after, list) << result;
            // Out of memory in the library is exit 3; a tool that cannot
            // even start (its libraries do not fit) fails otherwise, but
            // never as a success.
            if (result.err.find("out of memory") != std::string::npos) {
                EXPECT_EQ(result.status, 3) << result;
            }
        }
        std::filesystem::remove(file);
    }
    // The limits span both outcomes.
    EXPECT_TRUE(someFailed);
    EXPECT_TRUE(someSucceeded);
}

}  // namespace
}  // namespace zevxmlul::test
