// A host program of zevxmlul: one call or two of each family on files in a
// temporary folder, each result printed and checked. Exits 1 when a result
// is not the expected one, 2 when the library raises _com_error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <zevxmlul/zevxmlul.h>

namespace {

using namespace zevxmlul;

// Counts mismatches instead of stopping at one, so the later families still run; main turns the
// count into the exit status.
int unexpected = 0;

void report(const char* call, const std::string& result, bool expected) {
    std::printf("%-32s -> %-12s %s\n", call, result.c_str(), expected ? "ok" : "UNEXPECTED");
    if (!expected) ++unexpected;
}

void expectCode(const char* call, int result, int expected) {
    report(call, std::to_string(result), result == expected);
}

void expectTrue(const char* call, bool result) { report(call, result ? "true" : "false", result); }

void directory(const std::string& folder) {
    const std::string devices = folder + "/devices.xml";
    expectCode("DIR_createVersionAndDevices", DIR_createVersionAndDevices(devices, ""),
               DIR_RESULT_SUCCESS);
    expectCode("DIR_createDevice", DIR_createDevice(devices, "printer", "D1", "Front desk", ""),
               DIR_RESULT_SUCCESS);
}

void printListAndRecords(const std::string& folder) {
    const std::string printList = folder + "/printlist.xml";
    // The file with sequence 2 is added before the one with sequence 1, so records returned in
    // file order would fail the check below.
    expectTrue("PM_AddFiles", PM_AddFiles(printList, CpmFile{"second.pdf", "2", "pdf"}));
    expectTrue("PM_AddFiles", PM_AddFiles(printList, CpmFile{"first.ps", "1", "ps"}));

    CsbFileList records;
    expectCode("SB_getSortedCsbList", SB_getSortedCsbList(printList, records), SB_RESULT_SUCCESS);
    // The size is tested first, because records[0] and records[1] may be read only when both
    // exist.
    const bool sorted = records.size() == 2 && records[0].GetFileName() == "first.ps" &&
                        records[0].sequenceNum == 1 && records[1].GetFileName() == "second.pdf";
    std::string order;
    for (const CsbFile& record : records) order += record.GetFileName() + " ";
    report("  records by sequence number", order, sorted);
}

void profiles(const std::string& folder) {
    const std::string profileFile = folder + "/destinations.xml";
    expectTrue("SJP_AddNewProfile2NewXMLFile",
               SJP_AddNewProfile2NewXMLFile(profileFile, "Mail", "Sends mail", "1.0", "MAIL1",
                                            "Destinations/Mail", "smtp", "mail", "pdf"));
    CString category;
    // The lookup finds the profile by MAIL1, the fifth argument of the call above, not by its
    // first, Mail. The expected value, mail, is the eighth.
    expectTrue("SJP_GetValueFromFile",
               SJP_GetValueFromFile(profileFile, "MAIL1", "Category", category));
    report("  Category of MAIL1", category, category == "mail");
}

}  // namespace

int main() {
    // mkdtemp overwrites the six X characters in place, so the path has to be a modifiable string,
    // and from then on it holds the real folder name.
    std::string folder =
        (std::filesystem::temp_directory_path() / "zevxmlul-consumer-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("consumer: cannot create a temporary folder");
        return 2;
    }

    int status = 0;
    // A _com_error skips the families that have not run yet and gives status 2. It is caught here
    // so that control still reaches remove_all below and the folder does not stay behind.
    try {
        directory(folder);
        printListAndRecords(folder);
        profiles(folder);
        // Reached only when no family raised, so status 1 means that all calls returned but some
        // result was unexpected.
        status = unexpected == 0 ? 0 : 1;
    } catch (const _com_error& error) {
        std::fprintf(stderr, "consumer: %s\n", error.what());
        status = 2;
    }
    std::filesystem::remove_all(folder);
    std::printf("%s\n", status == 0 ? "all results as expected" : "some results unexpected");
    return status;
}
