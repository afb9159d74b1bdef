#pragma once

// One object per path for the threads of a process that work on the same
// file at once: each asks for the path's object and holds it while it works;
// the object goes once no thread holds it (its entry a little later, when
// the table next grows past a few dozen).

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zevxmlul::frame {

template <class T>
class SharedByPath {
public:
    // The object of path, made (default-constructed) if no thread holds it.
    std::shared_ptr<T> of(const std::string& path) {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_byPath.size() > kFewEntries) {
            for (auto it = m_byPath.begin(); it != m_byPath.end();)
                it = it->second.expired() ? m_byPath.erase(it) : std::next(it);
        }
        std::weak_ptr<T>& known = m_byPath[path];
        std::shared_ptr<T> object = known.lock();
        if (!object) {
            object = std::make_shared<T>();
            known = object;
        }
        return object;
    }

private:
    static constexpr std::size_t kFewEntries = 64;

    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<T>> m_byPath;
};

}  // namespace zevxmlul::frame
