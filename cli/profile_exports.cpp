// SJP_: the 11 destination profile exports. The handle forms load their file
// with SJP_LoadXMLFile and delete the handle afterwards.

#include <memory>
#include <optional>

#include "handlers.h"

namespace zevxmlul::tool {

namespace {

constexpr Param kFile{"xmlFilePath", Kind::Text, "the destination profile file"};
// The export itself takes a pointer, which cannot be typed on a command line, so the argument is a
// path and the handler makes the handle from it.
constexpr Param kHandle{"cursor", Kind::HandleIn,
                        "given as a file, loaded with SJP_LoadXMLFile; the handle is passed "
                        "(null when the file did not load) and deleted afterwards"};
constexpr Param kInternalName{"internalName", Kind::Text,
                              "the profile, by the text of its InternalName"};
// Shared by the two plain lookups. SJP_NextDestination makes its key optional, and
// SJP_ModifyXMLFile describes its key without the empty form, so both have entries of their own.
constexpr Param kKey{"key", Kind::Text,
                     "element name of the key; empty: the profile's first element"};
constexpr Param kValueOut{"valueOut", Kind::OutText, "the key's text"};

// The nine parameters common to the two exports that add a profile: the file, the element name and
// the seven standard keys. Just the help of the file differs between them, so that is the
// argument. All are Kind::Text, which lets both exports run through TextsOnly.
std::vector<Param> NewProfileParams(const char* fileHelp) {
    return {
        {"xmlFilePath", Kind::Text, fileHelp},
        {"profileName", Kind::Text, "element name of the profile; spaces become _ and slashes -"},
        {"description", Kind::Text, "text of Description.all"},
        {"profileVersion", Kind::Text, "text of ProfileVersion"},
        {"internalName", Kind::Text, "text of InternalName, which identifies the profile"},
        {"pathRegistryKey", Kind::Text, "text of PathRegistryKey"},
        {"accessMethod", Kind::Text, "text of AccessMethod"},
        {"category", Kind::Text, "text of Category"},
        {"supportFileTypes", Kind::Text, "text of SupportFileTypes"}};
}

// Why a value lookup returned false, told by what it left in valueOut.
std::string ValueLookupKey(const WatchedString& value) {
    // Untouched has to be tested first, since an untouched string and one the export set to empty
    // could hold the same value. A single space is kept apart from empty because it is a result of
    // its own.
    if (!value.touched()) return "false, valueOut unchanged";
    return value.value() == " " ? "false, valueOut \" \"" : "false, valueOut empty";
}

// A handle loaded the way a host loads one, released when the call ends.
struct Handle {
    // The return value of SJP_LoadXMLFile is not used. raw starts as null, so a load that sets
    // nothing leaves cursor empty, and the handlers tell failure by that.
    explicit Handle(const std::string& path) {
        CXmlCursor* raw = nullptr;
        SJP_LoadXMLFile(path, &raw);
        cursor.reset(raw);
    }
    // Owns the handle: the default deleter calls delete on it when the Handle goes out of scope,
    // on an exception too. Code using the raw pointer has to finish before then.
    std::unique_ptr<CXmlCursor> cursor;
};

Outcome LoadXmlFile(Call& call) {
    Handle handle(call.text("xmlFilePath"));
    const bool loaded = handle.cursor != nullptr;
    // The text is taken while the handle is still alive; a null handle gives nullopt, so the null
    // pointer is not followed.
    call.out().document("cursorOut",
                        loaded ? std::optional(handle.cursor->DocumentText()) : std::nullopt);
    // The result of interest is the handle and not a flag, so the outcome is put together here:
    // its wording and its success both follow from whether a cursor came back.
    return {nullptr, loaded ? "a handle" : "null handle", loaded};
}

Outcome AllDestinationsFromFile(Call& call) {
    CStringList names;
    const int code = SJP_GetAllDestinationsFromFile(names, call.text("xmlFilePath"));
    // The list goes out whatever the code is, so names gathered before a failure still show.
    call.out().list("destinations", names);
    return Outcome::code(code);
}

Outcome AllDestinations(Call& call) {
    Handle handle(call.text("cursor"));
    CStringList names;
    // get() lends the pointer and the Handle keeps ownership. For a file that did not load this
    // passes null on purpose, so the code reported is the export's own answer to a null handle.
    const int code = SJP_GetAllDestinations(names, handle.cursor.get());
    call.out().list("destinations", names);
    return Outcome::code(code);
}

Outcome ValueFromFile(Call& call) {
    // WatchedString stands in for a plain string so that, after a false result, ValueLookupKey can
    // tell whether the export wrote to it at all.
    WatchedString value;
    const bool found = SJP_GetValueFromFile(call.text("xmlFilePath"), call.text("internalName"),
                                            call.text("key"), value.target());
    call.out().text("valueOut", value);
    // The wording is worked out for a found key as well, though it speaks of false results; found
    // is what carries success.
    return Outcome::flag(found, ValueLookupKey(value));
}

Outcome Value(Call& call) {
    Handle handle(call.text("cursor"));
    WatchedString value;
    // Same steps as ValueFromFile, except that the cursor loaded above takes the place of the
    // path, null included. Keep the two reports alike, so that both forms of the lookup can be
    // compared.
    const bool found = SJP_GetValue(handle.cursor.get(), call.text("internalName"),
                                    call.text("key"), value.target());
    call.out().text("valueOut", value);
    return Outcome::flag(found, ValueLookupKey(value));
}

Outcome AllValues(Call& call) {
    CStringList namesAndValues;
    const bool found =
        SJP_GetAllValues(call.text("xmlFilePath"), call.text("internalName"), namesAndValues);
    // The list is flat, each name followed by its text: a profile of 7 elements comes back as 14
    // entries. pairs() puts them together again, so the order must not be changed on the way.
    call.out().pairs("namesAndValues", namesAndValues);
    return Outcome::flag(found);
}

Outcome NextDestination(Call& call) {
    WatchedString next;
    // A local copy, since the parameter goes both ways: the export receives this value and may
    // change it.
    int status = call.integer("status");
    WatchedString value;
    const bool found =
        SJP_NextDestination(call.text("xmlFilePath"), call.text("currentInternalName"),
                            next.target(), status, call.text("key"), value.target());
    // All three results are reported before success is looked at, so a walk that reached its end
    // still shows the status it left.
    call.out().text("nextInternalName", next);
    call.out().integer("status", status);
    call.out().text("valueOut", value);
    // Compares with the argument as given, read again because the local may have changed. Given 44
    // and left at 44, a false result reads "false, status unchanged"; left at 0, it reads "false,
    // status 0".
    const bool statusKept = status == call.integer("status");
    return Outcome::flag(
        found, statusKept ? "false, status unchanged" : "false, status " + std::to_string(status));
}

}  // namespace

// One entry per export of the family: a table, longer than a function
// should be, kept whole since splitting it would scatter the table.
std::vector<Export> ProfileExports() {
    // Parameters stand in the order of the export's own arguments, which is why destinations comes
    // before the file in the two listing exports. The four entries with TextsOnly take nothing but
    // texts and have no out parameter, so they need no handler above. FileUse::Write marks a file
    // made anew and Edit one that is read and written back; the entries that only read leave it at
    // its default.
    return {
        {"SJP_ConvertsSJPtoXML",
         Family::Profiles,
         "Converts a profile text file ([sections], key=value lines, ; comments) into a "
         "destination profile file.",
         {{"sjpFilePath", Kind::Text, "the profile text file to read"},
          {"xmlFilePath", Kind::Text, "the destination profile file to create or replace"}},
         TextsOnly<&SJP_ConvertsSJPtoXML>,
         FileUse::Write},
        {"SJP_AddNewProfile2NewXMLFile", Family::Profiles,
         "Writes a new destination profile file holding one profile with the seven standard "
         "keys.",
         NewProfileParams("the file to create or replace"),
         TextsOnly<&SJP_AddNewProfile2NewXMLFile>, FileUse::Write},
        {"SJP_LoadXMLFile",
         Family::Profiles,
         "Loads a file into a cursor handle; the tool prints the handle's document and deletes "
         "it.",
         {kFile, {"cursorOut", Kind::HandleOut, "the handle's document, printed"}},
         LoadXmlFile},
        {"SJP_GetAllDestinationsFromFile",
         Family::Profiles,
         "Lists the InternalName of every profile.",
         {{"destinations", Kind::OutList, "the InternalName texts, in order"}, kFile},
         AllDestinationsFromFile},
        {"SJP_GetAllDestinations",
         Family::Profiles,
         "Handle form of SJP_GetAllDestinationsFromFile.",
         {{"destinations", Kind::OutList, "the InternalName texts, in order"}, kHandle},
         AllDestinations},
        {"SJP_GetValueFromFile",
         Family::Profiles,
         "Reads one key of one profile.",
         {kFile, kInternalName, kKey, kValueOut},
         ValueFromFile},
        {"SJP_GetValue",
         Family::Profiles,
         "Handle form of SJP_GetValueFromFile.",
         {kHandle, kInternalName, kKey, kValueOut},
         Value},
        {"SJP_GetAllValues",
         Family::Profiles,
         "Lists every element of one profile with its text.",
         {kFile,
          kInternalName,
          {"namesAndValues", Kind::OutPairs, "name, text, name, text..., printed a pair a line"}},
         AllValues},
        {"SJP_NextDestination",
         Family::Profiles,
         "One step of a walk over the profiles: status 44 gives the first, any other status "
         "the one after currentInternalName.",
         {kFile,
          {"currentInternalName", Kind::Text, "where the walk is (not read with status 44)"},
          {"nextInternalName", Kind::OutText, "the InternalName of the profile reached"},
          {"status", Kind::InOutInteger,
           "44: the first profile; any other value: the next one; printed after the call"},
          {"key", Kind::OptionalText, "when given, the value of this key is read too"},
          kValueOut},
         NextDestination},
        {"SJP_AddNewProfile", Family::Profiles,
         "Adds a profile with the seven standard keys directly after the first profile.",
         NewProfileParams("the destination profile file"), TextsOnly<&SJP_AddNewProfile>,
         FileUse::Edit},
        {"SJP_ModifyXMLFile",
         Family::Profiles,
         "Sets the text of one key of one profile, adding the key when the profile lacks it.",
         {kFile,
          kInternalName,
          {"key", Kind::Text, "element name of the key"},
          {"newValue", Kind::Text, "the key's new text"}},
         TextsOnly<&SJP_ModifyXMLFile>,
         FileUse::Edit},
    };
}

}  // namespace zevxmlul::tool
