/*
 * Registers the timed jobs that set the library's calls beside bare DOM versions of the same work
 * and a plain read-and-replace floor. RegisterFileBenchmarks generates each document, writes it to
 * disk through Prepare and passes the PreparedFile to the Register function for its family. Those
 * wrap each call in a Job that checks its own outcome, and RegisterJob turns the Job into a
 * benchmark. Jobs run after registration and refer to the PreparedFile by reference, so its
 * address must stay valid until then. Jobs on one document share its file, which is why editing
 * jobs put the original bytes back.
 */
#include "file_benchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>

#include <zevxmlul/zevxmlul.h>

#include "bare_dom.h"
#include "catalogue.h"
#include "frame/file_io.h"

namespace zevxmlul::bench {

namespace {

// A job returns an empty string on success, else what went wrong.
using Job = std::function<std::string()>;

// Overwrites the file in place. The result of fclose counts too, because buffered bytes may reach
// the file only then and a full disk would show up there.
void WritePlain(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

// The repetitions are interleaved across all benchmarks; the number of
// iterations per repetition shrinks as the files grow. On a shared machine a
// library call and its bare libxml2 twin differ by less than the spread of
// a few repetitions, so there are enough of them for the medians to hold.
void Configure(benchmark::internal::Benchmark* benchmark, const std::string& size) {
    // Wall-clock time is used because these jobs wait on file access, which CPU time would leave
    // out.
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
    if (size == "20MB") {
        // One iteration per repetition, so the 11 repetitions alone supply the samples for the
        // median.
        benchmark->Iterations(1)->Repetitions(11);
    } else if (size == "1MB") {
        benchmark->MinTime(0.2)->Repetitions(15);
    } else {
        benchmark->MinTime(0.1)->Repetitions(21);
    }
}

// Set edits for a job that changes the file: each iteration then starts from the original bytes.
// Without that, a second DIR_createDevice would meet the device added by the first. The file is
// captured by reference and the job by value.
void RegisterJob(const PreparedFile& file, const std::string& name, bool edits, Job job) {
    auto* benchmark = benchmark::RegisterBenchmark(
        FileBenchmarkName(file.family, file.layout, file.size, name).c_str(),
        [&file, edits, job](benchmark::State& state) {
            for (auto _ : state) {
                const std::string failure = job();
                if (!failure.empty()) {
                    state.SkipWithError(failure.c_str());
                    // SkipWithError does not leave the loop by itself, so the break is needed.
                    break;
                }
                if (edits) {
                    // The restore happens with the clock stopped, so only the job itself is
                    // measured.
                    state.PauseTiming();
                    WritePlain(file.path, file.original);
                    state.ResumeTiming();
                }
            }
            state.counters["bytes"] = static_cast<double>(file.original.size());
            // A failed job breaks out before the restore inside the loop; this one still returns
            // the file to its original state for the next benchmark.
            if (edits) WritePlain(file.path, file.original);
        });
    Configure(benchmark, file.size);
}

std::string Expect(bool ok, const char* what) {
    return ok ? std::string() : std::string(what) + " failed";
}
// Reports the code actually returned, so a failed run shows which result came back instead of the
// wanted one.
std::string ExpectCode(int code, int wanted, const char* what) {
    return code == wanted ? std::string() : std::string(what) + " returned " + std::to_string(code);
}

// Reads the file and hands the same bytes to the replacement call, with no XML work in between.
// Since the content stays the same, it is registered as a job that does not edit.
Job FloorJob(const PreparedFile& file) {
    return [&file] {
        std::string bytes;
        if (frame::ReadWholeFile(file.path, bytes) != 0) return std::string("cannot read the file");
        frame::ReplaceFileAtomically(file.path, bytes);
        return std::string();
    };
}

void RegisterDirectory(const PreparedFile& f) {
    // Needs at least one record, or the subtraction would wrap; MakeOfSize guarantees that. The
    // new service goes to the last device, which a front-to-back search reaches only after passing
    // all others. The identifier is a local, so the jobs copy it.
    const std::string last = DeviceId(f.records - 1);
    const std::string first = DeviceId(0);
    RegisterJob(f, "DIR_createDevice", true, [&f] {
        return ExpectCode(DIR_createDevice(f.path, "printer", "DEV-NEW", "New printer", ""),
                          DIR_RESULT_SUCCESS, "DIR_createDevice");
    });
    RegisterJob(f, "bare:createDevice", true, [&f] {
        return Expect(bare::CreateDevice(f.path, "printer", "DEV-NEW", "New printer"),
                      "createDevice");
    });
    RegisterJob(f, "DIR_createService", true, [&f, last] {
        return ExpectCode(DIR_createService(f.path, last, "fax-new", "fax", ""), DIR_RESULT_SUCCESS,
                          "DIR_createService");
    });
    RegisterJob(f, "bare:createService", true, [&f, last] {
        return Expect(bare::CreateService(f.path, last.c_str(), "fax-new", "fax"), "createService");
    });
    // Removes the first device, so the match is found early while nearly the whole document
    // remains to be kept.
    RegisterJob(f, "DIR_removeDevice", true, [&f, first] {
        return ExpectCode(DIR_removeDevice(f.path, first), DIR_RESULT_SUCCESS, "DIR_removeDevice");
    });
    RegisterJob(f, "bare:removeDevice", true, [&f, first] {
        return Expect(bare::RemoveDevice(f.path, first.c_str()), "removeDevice");
    });
}

void RegisterPrintList(const PreparedFile& f) {
    RegisterJob(f, "PM_AddFiles", true, [&f] {
        // The generated sequence numbers start at 1, so 0 is not yet taken.
        const CpmFile file{"/var/spool/jobs/new.dat", "0", "pdf"};
        return Expect(PM_AddFiles(f.path, file), "PM_AddFiles");
    });
    RegisterJob(f, "bare:addFile", true, [&f] {
        return Expect(bare::AddFile(f.path, "/var/spool/jobs/new.dat", "0", "pdf"), "addFile");
    });
    RegisterJob(f, "SB_getSortedCsbList", false, [&f] {
        CList<CsbFile, CsbFile> records;
        const int code = SB_getSortedCsbList(f.path, records);
        if (code != SB_RESULT_SUCCESS)
            return ExpectCode(code, SB_RESULT_SUCCESS, "SB_getSortedCsbList");
        // The generated numbers are a shuffled 1..records, so a first record numbered 1 is a quick
        // sign that sorting took place. The size is compared first, which keeps front() from being
        // called on an empty list.
        return Expect(records.size() == f.records && records.front().sequenceNum == 1,
                      "SB_getSortedCsbList (records)");
    });
    RegisterJob(f, "bare:readSorted", false, [&f] {
        std::vector<bare::FileRecord> records;
        const bool ok = bare::ReadSortedFiles(f.path, records);
        return Expect(ok && records.size() == f.records, "readSorted");
    });
}

// Both reads and edits address the last profile. Every generated profile has the Category folder,
// so the reads can check the value, and writing archive is a real change in each iteration.
void RegisterProfiles(const PreparedFile& f) {
    const std::string last = InternalName(f.records - 1);
    RegisterJob(f, "SJP_GetValueFromFile", false, [&f, last] {
        CString value;
        const bool ok = SJP_GetValueFromFile(f.path, last, "Category", value);
        return Expect(ok && value == "folder", "SJP_GetValueFromFile");
    });
    RegisterJob(f, "bare:getValue", false, [&f, last] {
        std::string value;
        const bool ok = bare::GetValue(f.path, last.c_str(), "Category", value);
        return Expect(ok && value == "folder", "getValue");
    });
    RegisterJob(f, "SJP_ModifyXMLFile", true, [&f, last] {
        return ExpectCode(SJP_ModifyXMLFile(f.path, last, "Category", "archive"),
                          SJP_RESULT_SUCCESS, "SJP_ModifyXMLFile");
    });
    RegisterJob(f, "bare:modifyValue", true, [&f, last] {
        return Expect(bare::ModifyValue(f.path, last.c_str(), "Category", "archive"),
                      "modifyValue");
    });
}

// One iteration is a whole walk, so the reported time covers a call per profile plus the final
// call that ends it, not a single step.
void RegisterWalk(const PreparedFile& f) {
    RegisterJob(f, "SJP_NextDestination", false, [&f] {
        CString current;
        CString next;
        CString value;
        int status = SJP_STATUS_FIRST;
        std::size_t steps = 0;
        while (SJP_NextDestination(f.path, current, next, status, "", value)) {
            ++steps;
            current = next;
            // Only the first call passes SJP_STATUS_FIRST; later ones continue from the name in
            // current. The walk counts as complete when the call returns false with
            // SJP_STATUS_LAST after as many steps as there are records.
            status = 0;
        }
        return Expect(steps == f.records && status == SJP_STATUS_LAST, "SJP_NextDestination walk");
    });
    RegisterJob(f, "bare:nextProfile", false, [&f] {
        std::string next;
        std::size_t steps = 0;
        for (bool more = bare::NextProfile(f.path, nullptr, next); more;
             more = bare::NextProfile(f.path, next.c_str(), next))
            ++steps;
        return Expect(steps == f.records, "nextProfile walk");
    });
}

PreparedFile& Prepare(std::deque<PreparedFile>& files, const std::string& folder,
                      const std::string& family, Layout layout, const std::string& size,
                      Document document) {
    // Growing a deque at its end leaves references to existing elements valid, so the reference
    // returned here survives later calls. A vector could move its elements and break the
    // registered jobs.
    PreparedFile& file = files.emplace_back();
    file.family = family;
    file.layout = layout;
    file.size = size;
    // Family, layout and size together make the name unique, so no document overwrites another in
    // the folder.
    file.path = folder + "/" + family + "-" + LayoutName(layout) + "-" + size + ".xml";
    file.original = std::move(document.bytes);
    file.records = document.records;
    WritePlain(file.path, file.original);
    return file;
}

}  // namespace

const std::vector<PreparedFile>& RegisterFileBenchmarks(const std::string& folder) {
    static std::deque<PreparedFile> files;  // stable addresses for the registered jobs
    static std::vector<PreparedFile> listing;
    bare::Initialise();

    for (const Family& family : Families()) {
        for (const SizeClass& size : SizeClasses()) {
            for (Layout layout : Layouts()) {
                PreparedFile& f = Prepare(files, folder, family.name, layout, size.label,
                                          MakeOfSize(family.maker, size.targetBytes, layout));
                RegisterJob(f, kFloor, false, FloorJob(f));
                // The generator's address decides which jobs fit the document. A family with a new
                // generator gets only the floor until a branch is added here.
                if (family.maker == &MakeDirectory) RegisterDirectory(f);
                if (family.maker == &MakePrintList) RegisterPrintList(f);
                if (family.maker == &MakeProfiles) RegisterProfiles(f);
            }
        }
    }
    // The walk has its own documents with a fixed number of profiles instead of a target size,
    // because its cost grows with the number of steps.
    for (Layout layout : Layouts()) {
        PreparedFile& f = Prepare(files, folder, kWalkFamily, layout, kWalkSize,
                                  MakeProfiles(kWalkProfiles, layout));
        RegisterJob(f, kFloor, false, FloorJob(f));
        RegisterWalk(f);
    }
    // The listing holds copies for the caller; the jobs keep using the elements in the deque.
    listing.assign(files.begin(), files.end());
    return listing;
}

}  // namespace zevxmlul::bench
