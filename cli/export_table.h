#pragma once

// The table of the exports that drives the tool: each entry names an
// export, its parameters in the export's own order, the results it can give
// and the handler that calls it. Help, command-line parsing and dispatch are
// all generated from this table.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standard_files.h"
#include "zevxmlul/results.h"

namespace zevxmlul::tool {

using Json = nlohmann::ordered_json;

enum class Family { Directory, PrintList, CsbList, Profiles };

// How a parameter of an export is given on the command line and how its
// value comes back.
enum class Kind {
    Text,             // input string, one argument
    OptionalText,     // input string that may be left out (then empty)
    Integer,          // signed 32-bit integer, one argument
    InOutInteger,     // integer argument, printed again after the call
    OutText,          // output string, printed
    OutList,          // output string list, one entry a line
    OutPairs,         // output list of names and values, "name<TAB>value" lines
    InRecords,        // record list read: standard input or --from
    InOutRecords,     // record list read, then printed as the export left it
    OutRecords,       // record list that the export fills, printed
    Cursor,           // cursor by value: the tool's own, its document printed
    HandleIn,         // cursor handle: a file loaded with SJP_LoadXMLFile
    HandleOut,        // handle that SJP_LoadXMLFile stores, its document printed
    ParameterRecord,  // CpmParameter: --name, --value, --flag...
    FileRecord,       // CpmFile: fileName argument, --sequence, --type
};

struct Param {
    const char* name;  // as declared in the public header
    Kind kind;
    const char* help;
};

// One result an export can give, in words, as the library tells it:
// `outcome` is how the tool prints it ("1", "-3", "true", "false", or a false
// result told apart by an output: "false, status 55").
using Meaning = ResultMeaning;

// What a handler reports back from one call of its export.
struct Outcome {
    Json result;      // the export's return value; null for a void export
    std::string key;  // the Meaning::outcome that describes it
    bool success = false;

    static Outcome code(int value);
    static Outcome flag(bool value);
    // A false result whose meaning an output decides.
    static Outcome flag(bool value, std::string keyWhenFalse);
};

class Call;
using Handler = Outcome (*)(Call&);

struct Export {
    const char* name;
    Family family;
    const char* summary;
    std::vector<Param> params;
    Handler handler;
    // What the export does with the file of its xmlFilePath (or cursor)
    // parameter; a profile text file (sjpFilePath) is only read.
    FileUse fileUse = FileUse::Read;

    // The export's outcomes in words, as the library tells them.
    std::vector<Meaning> meanings() const;
    const Meaning* meaningOf(const std::string& key) const;
    // Index of the parameter named `name`; the table is wrong if there is none.
    std::size_t indexOf(const char* name) const;
};

// Parts of the table, one per family, and the whole of it.
std::vector<Export> DirectoryExports();
std::vector<Export> PrintListExports();
std::vector<Export> CsbListExports();
std::vector<Export> ProfileExports();
const std::vector<Export>& AllExports();
const Export* FindExport(const std::string& name);

const char* FamilyTitle(Family family);
// True for the kinds that take a command-line argument of their own.
bool IsPositional(Kind kind);
bool IsOutput(Kind kind);

}  // namespace zevxmlul::tool
