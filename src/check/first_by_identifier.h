#pragma once

// Which earlier entry of a list has an entry's identifier, as the lookups
// of the exports see it.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zevxmlul::check {

// Tells, of each entry in turn, which earlier entry has its identifier: the
// one the lookups find. Most lists are short and searched as they stand;
// a long one gets a hash table. Its nodes are small blocks like the tree's:
// an open table's few large arrays, freed at the top of the heap, had glibc
// hand that memory back after every check and fault it in again for the
// next (a run of checks of a 1 MB file took twice as long).
template <class Key>
class FirstByIdentifier {
public:
    // The earlier entry with identifier, or -1 when there is none (entry is
    // then the one the lookups find).
    int Claim(const Key& identifier, int entry) {
        if (m_index.empty()) {
            for (const auto& seen : m_entries)
                if (seen.first == identifier) return seen.second;
            m_entries.emplace_back(identifier, entry);
            if (m_entries.size() == kListed)
                for (const auto& seen : m_entries) m_index.emplace(seen.first, seen.second);
            return -1;
        }
        const auto inserted = m_index.emplace(identifier, entry);
        return inserted.second ? -1 : inserted.first->second;
    }

private:
    static constexpr std::size_t kListed = 16;
    std::vector<std::pair<Key, int>> m_entries;
    std::unordered_map<Key, int> m_index;
};

}  // namespace zevxmlul::check
