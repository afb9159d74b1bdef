/*
 * Finds what a mistyped word may have meant. NearestOf tries three tests in turn, equal but for
 * letter case, then fewest edits, then prefix, and stops at the first that finds something. Ties
 * are all kept, and Alternatives joins them for a message.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace zevxmlul::tool {

namespace {

std::string Lower(std::string text) {
    // tolower needs a value in unsigned char's range; a negative char would be undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One typo in four letters, and at least one, is still "near".
std::size_t AllowedEdits(const std::string& word) {
    // The division rounds down: 3 letters give 0, raised to 1, while 7 give 1 and 8 give 2.
    return std::max<std::size_t>(1, word.size() / 4);
}

}  // namespace

std::size_t EditDistance(const std::string& from, const std::string& to) {
    const std::string a = Lower(from);
    const std::string b = Lower(to);
    // Three rows of the optimal-string-alignment table: two back for swaps.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // Row 0: reaching the first j letters from nothing takes j inserts.
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
            // Counts swapped neighbours as one edit: "hlep" to "help" costs 1 here, where two
            // replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows without copying. The finished row ends up in previous, so the result is
        // read there, also when `from` is empty and the loop never runs.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::vector<std::string> NearestOf(const std::string& word,
                                   const std::vector<std::string>& candidates) {
    std::vector<std::string> found;
    for (const std::string& candidate : candidates)
        if (Lower(candidate) == Lower(word)) found.push_back(candidate);
    if (!found.empty()) return found;

    std::size_t best = AllowedEdits(word) + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        if (distance < best) {
            best = distance;
            // A closer candidate throws out the farther ones found so far.
            found.clear();
        }
        if (distance == best) found.push_back(candidate);
    }
    if (!found.empty()) return found;

    // An empty word would be a prefix of every candidate.
    if (word.size() < 3) return found;
    for (const std::string& candidate : candidates)
        if (Lower(candidate).rfind(Lower(word), 0) == 0) found.push_back(candidate);
    return found;
}

std::string Alternatives(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // i + 1 equals the size at the last word, which gets " or " before it.
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

}  // namespace zevxmlul::tool
