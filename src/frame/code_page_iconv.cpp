// Code page conversions through the C library's iconv.

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "frame/code_page.h"

namespace zevxmlul::frame {

namespace {

class IconvDirection {
public:
    IconvDirection(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvDirection() {
        if (opened()) iconv_close(m_handle);
    }
    IconvDirection(const IconvDirection&) = delete;
    IconvDirection& operator=(const IconvDirection&) = delete;

    bool opened() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    bool convert(std::string_view input, std::string& output, std::size_t& invalidAt) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
        output.clear();
        // Most code pages take at most four bytes per character either way.
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = &output[written];
            std::size_t outLeft = output.size() - written;
            const std::size_t result = iconv(m_handle, &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ: a byte with no counterpart; EINVAL: a character cut off
            // at the end.
            invalidAt = input.size() - inLeft;
            return false;
        }
        output.resize(written);
        return true;
    }

private:
    iconv_t m_handle;
};

class IconvConverter : public CodePageConverter {
public:
    explicit IconvConverter(const std::string& name)
        : m_toUtf8("UTF-8", name.c_str()), m_fromUtf8(name.c_str(), "UTF-8") {}

    bool opened() const { return m_toUtf8.opened() && m_fromUtf8.opened(); }

    bool ToUtf8(std::string_view bytes, std::string& utf8, std::size_t& invalidAt) override {
        return m_toUtf8.convert(bytes, utf8, invalidAt);
    }
    bool FromUtf8(std::string_view utf8, std::string& bytes, std::size_t& invalidAt) override {
        return m_fromUtf8.convert(utf8, bytes, invalidAt);
    }

private:
    IconvDirection m_toUtf8;
    IconvDirection m_fromUtf8;
};

// The C library loads the module of a code page when the first converter
// for it opens and unloads it when the last one closes. Threads that change
// the code page while others convert would load and unload it over and over,
// and an unload racing a load is outside what the loader's callers can
// order. One pair of converters per code page ever used stays open for the
// life of the process, so its module stays loaded; a process uses a handful.
void KeepModuleLoaded(const std::string& name) {
    static std::mutex mutex;
    // Never destroyed, like the converters it holds.
    static auto* kept = new std::map<std::string, std::unique_ptr<IconvConverter>>();
    const std::lock_guard<std::mutex> hold(mutex);
    if (kept->count(name) != 0) return;
    (*kept)[name] = std::make_unique<IconvConverter>(name);
}

}  // namespace

std::string DefaultCodePageName() { return "UTF-8"; }

std::unique_ptr<CodePageConverter> CodePageConverter::Open(const std::string& name) {
    auto converter = std::make_unique<IconvConverter>(name);
    if (!converter->opened()) return nullptr;
    KeepModuleLoaded(name);
    return converter;
}

}  // namespace zevxmlul::frame
