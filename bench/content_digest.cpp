// What keying the content digest costs. A cached call whose file's stamp is
// not yet settled, and every write, digest the file's bytes; this measures
// SipHash-2-4 (keyed) against the unkeyed 64-bit hash it replaced (kept
// here as the baseline) on print lists of 10 KB, 100 KB and 1 MB, in pairs
// whose order alternates, and a cached read call on the same file, all as
// medians.
//
//   zevxmlul_bench_digest [--rounds=N]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <zevxmlul/zevxmlul.h>

#include "frame/content_digest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The unkeyed digest the library used before: four multiplicative lanes.
std::uint64_t UnkeyedDigest(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    constexpr std::size_t kBlock = 32;
    const auto mix = [](std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDu;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53u;
        h ^= h >> 33;
        return h;
    };
    const auto absorb = [&](std::uint64_t(&lanes)[4], const char* block) {
        for (std::uint64_t& lane : lanes) {
            std::uint64_t word;
            std::memcpy(&word, block, sizeof word);
            lane = (lane ^ word) * kMultiplier;
            lane ^= lane >> 29;
            block += sizeof word;
        }
    };
    std::uint64_t lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                              0x082EFA98EC4E6C89u};
    const std::size_t whole = bytes.size() - bytes.size() % kBlock;
    for (std::size_t at = 0; at < whole; at += kBlock) absorb(lanes, bytes.data() + at);
    char last[kBlock] = {};
    if (bytes.size() > whole) std::memcpy(last, bytes.data() + whole, bytes.size() - whole);
    absorb(lanes, last);
    std::uint64_t h = mix(bytes.size() * kMultiplier);
    for (const std::uint64_t lane : lanes) h = mix(h ^ lane) * kMultiplier;
    return mix(h);
}

std::string PrintList(std::size_t bytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<printlist>\n  <parameters/>\n  <files>\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "    <file sequence=\"" + std::to_string(i) + "\" type=\"pdf\">document-" +
                std::to_string(i) + ".pdf</file>\n";
    return text + "  </files>\n</printlist>\n";
}

template <class Job>
double MicrosecondsPerRun(int runs, Job&& job) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) job();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

volatile std::uint64_t g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zevxmlul-bench-digest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("| file | unkeyed digest | SipHash-2-4 | added | cached call | added / call |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const std::size_t size :
         {std::size_t{10} << 10, std::size_t{100} << 10, std::size_t{1} << 20}) {
        const std::string bytes = PrintList(size);
        const int runs = static_cast<int>(std::max<std::size_t>(1, (std::size_t{4} << 20) / size));
        std::vector<double> unkeyed, keyed, call;
        const std::string path = (folder / "list.xml").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // Old enough that its stamp is settled: the cached call then skips
        // the digest, which is the cost it adds where it does not.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        zevxmlul::CStringList names;
        for (int r = 0; r < rounds; ++r) {
            const auto timeUnkeyed = [&] {
                unkeyed.push_back(
                    MicrosecondsPerRun(runs, [&] { g_sink = g_sink + UnkeyedDigest(bytes); }));
            };
            const auto timeKeyed = [&] {
                keyed.push_back(MicrosecondsPerRun(runs, [&] {
                    g_sink = g_sink + zevxmlul::frame::ContentDigest(bytes).value_or(0);
                }));
            };
            if (r % 2 == 0) {
                timeUnkeyed();
                timeKeyed();
            } else {
                timeKeyed();
                timeUnkeyed();
            }
            call.push_back(MicrosecondsPerRun(std::max(1, runs / 8), [&] {
                if (!zevxmlul::PM_GetFileList(path, names)) std::abort();
            }));
        }
        const double u = Median(unkeyed), k = Median(keyed), c = Median(call);
        std::printf("| %zu KB | %.2f us | %.2f us | %.2f us | %.2f us | %.1f%% |\n",
                    bytes.size() >> 10, u, k, k - u, c, 100.0 * (k - u) / c);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
