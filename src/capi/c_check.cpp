// CheckFile in the C interface.

#include <cstdlib>
#include <new>

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "zevxmlul/check.h"
#include "zevxmlul/check_c.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

static_assert(ZEVXMLUL_CHECK_WARNING == static_cast<int>(CheckSeverity::Warning));
static_assert(ZEVXMLUL_CHECK_ERROR == static_cast<int>(CheckSeverity::Error));
static_assert(ZEVXMLUL_FORMAT_NOT_LOADED == static_cast<int>(CheckedFormat::NotLoaded));
static_assert(ZEVXMLUL_FORMAT_DIRECTORY == static_cast<int>(CheckedFormat::Directory));
static_assert(ZEVXMLUL_FORMAT_PRINT_LIST == static_cast<int>(CheckedFormat::PrintList));
static_assert(ZEVXMLUL_FORMAT_PROFILES == static_cast<int>(CheckedFormat::Profiles));
static_assert(ZEVXMLUL_FORMAT_OTHER == static_cast<int>(CheckedFormat::Other));

namespace {

void FreeFinding(zevxmlul_finding& finding) noexcept {
    std::free(finding.code);
    std::free(finding.file);
    std::free(finding.message);
    zevxmlul_strings_free(&finding.exports);
}

// The findings as C data, all or nothing.
zevxmlul_findings ToFindings(const CheckReport& report) {
    zevxmlul_findings list{static_cast<int>(report.format), 0, nullptr};
    if (report.findings.empty()) return list;
    list.items = static_cast<zevxmlul_finding*>(
        std::calloc(report.findings.size(), sizeof(zevxmlul_finding)));
    if (list.items == nullptr) throw std::bad_alloc();
    try {
        for (const CheckFinding& finding : report.findings) {
            zevxmlul_finding& item = list.items[list.count++];
            item.severity = static_cast<int>(finding.severity);
            item.line = finding.line;
            item.column = finding.column;
            Put(&item.code, finding.code);
            Put(&item.file, finding.file);
            Put(&item.message, finding.message);
            Put(&item.exports, finding.exports);
        }
    } catch (...) {
        zevxmlul_findings_free(&list);
        throw;
    }
    return list;
}

}  // namespace

extern "C" {

int zevxmlul_check_file(const char* path, zevxmlul_findings* out) {
    if (out != nullptr) *out = zevxmlul_findings{ZEVXMLUL_FORMAT_NOT_LOADED, 0, nullptr};
    return Guarded(path, [&] {
        zevxmlul_findings& findings = Required(out, "out");
        const CheckReport report = CheckFile(path);
        findings = ToFindings(report);
        int errors = 0;
        for (const CheckFinding& finding : report.findings)
            if (finding.severity == CheckSeverity::Error) ++errors;
        return errors;
    });
}

void zevxmlul_findings_free(zevxmlul_findings* findings) {
    if (findings == nullptr) return;
    for (std::size_t i = 0; i < findings->count; ++i) FreeFinding(findings->items[i]);
    std::free(findings->items);
    *findings = zevxmlul_findings{ZEVXMLUL_FORMAT_NOT_LOADED, 0, nullptr};
}

}  // extern "C"
