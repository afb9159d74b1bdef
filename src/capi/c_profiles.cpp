// SJP_ exports as C functions.

#include <memory>

#include "capi/c_conversions.h"
#include "capi/c_failure.h"
#include "zevxmlul/profiles.h"

using namespace zevxmlul;
using namespace zevxmlul::capi;

namespace {

// Lets C callers run the SJP_ exports, either on a file path or on a cursor handle that
// zevxmlul_SJP_LoadXMLFile gave out. Outputs are emptied first, the export fills local values
// inside Guarded, and Put then copies these to the caller. Exports that answer with a bool return
// 1 or 0, the others their own code. Exports that read through a cursor get a pointer to the one
// inside the handle, and a null handle becomes a null pointer for the export to answer, not a
// NullArgument.
CXmlCursor* CursorOf(zevxmlul_cursor* handle) {
    return handle != nullptr ? &handle->cursor : nullptr;
}

}  // namespace

extern "C" {

// Of the two paths, a failure is recorded against the XML one, even if the trouble lies with the
// other file.
int zevxmlul_SJP_ConvertsSJPtoXML(const char* sjpFilePath, const char* xmlFilePath) {
    return Guarded(xmlFilePath, [&] {
        return FromBool(SJP_ConvertsSJPtoXML(Str(sjpFilePath), Str(xmlFilePath)));
    });
}

int zevxmlul_SJP_AddNewProfile2NewXMLFile(const char* xmlFilePath, const char* profileName,
                                          const char* description, const char* profileVersion,
                                          const char* internalName, const char* pathRegistryKey,
                                          const char* accessMethod, const char* category,
                                          const char* supportFileTypes) {
    return Guarded(xmlFilePath, [&] {
        return FromBool(SJP_AddNewProfile2NewXMLFile(
            Str(xmlFilePath), Str(profileName), Str(description), Str(profileVersion),
            Str(internalName), Str(pathRegistryKey), Str(accessMethod), Str(category),
            Str(supportFileTypes)));
    });
}

// On success the caller owns the new handle and gives it back through zevxmlul_cursor_free. The
// result is 1 with a handle, 0 when the export yielded no cursor.
int zevxmlul_SJP_LoadXMLFile(const char* xmlFilePath, zevxmlul_cursor** cursorOut) {
    // Tested by hand because this runs outside the guard. Required reports the null once inside
    // it.
    if (cursorOut != nullptr) *cursorOut = nullptr;
    return Guarded(xmlFilePath, [&] {
        zevxmlul_cursor*& out = Required(cursorOut, "the cursor output");
        CXmlCursor* loaded = nullptr;
        SJP_LoadXMLFile(Str(xmlFilePath), &loaded);
        // The export's cursor is ours to delete. Holding it here frees it on each way out,
        // including when the new below throws.
        const std::unique_ptr<CXmlCursor> owner(loaded);
        // The export's return value is not looked at: a pointer still null is the sign that
        // nothing was loaded.
        if (!owner) return 0;
        // A copy shares the loaded document.
        out = new zevxmlul_cursor{*owner};
        return 1;
    });
}

int zevxmlul_SJP_GetAllDestinationsFromFile(zevxmlul_strings* destinations,
                                            const char* xmlFilePath) {
    Clear(destinations);
    return Guarded(xmlFilePath, [&] {
        CStringList names;
        const int result = SJP_GetAllDestinationsFromFile(names, Str(xmlFilePath));
        Put(destinations, names);
        return result;
    });
}

// No path is known here, so Guarded gets null and adds none to the record. The raiser's own path,
// if it recorded one, stays.
int zevxmlul_SJP_GetAllDestinations(zevxmlul_strings* destinations, zevxmlul_cursor* cursor) {
    Clear(destinations);
    return Guarded(nullptr, [&] {
        CStringList names;
        const int result = SJP_GetAllDestinations(names, CursorOf(cursor));
        Put(destinations, names);
        return result;
    });
}

int zevxmlul_SJP_GetValueFromFile(const char* xmlFilePath, const char* internalName,
                                  const char* key, char** valueOut) {
    Clear(valueOut);
    return Guarded(xmlFilePath, [&] {
        CString value = Unset();
        const bool result =
            SJP_GetValueFromFile(Str(xmlFilePath), Str(internalName), Str(key), value);
        Put(valueOut, value);
        return FromBool(result);
    });
}

// As in zevxmlul_SJP_GetValueFromFile, *valueOut stays null when the export did not touch the
// value, and is "" when it set an empty one.
int zevxmlul_SJP_GetValue(zevxmlul_cursor* cursor, const char* internalName, const char* key,
                          char** valueOut) {
    Clear(valueOut);
    return Guarded(nullptr, [&] {
        CString value = Unset();
        const bool result = SJP_GetValue(CursorOf(cursor), Str(internalName), Str(key), value);
        Put(valueOut, value);
        return FromBool(result);
    });
}

int zevxmlul_SJP_GetAllValues(const char* xmlFilePath, const char* internalName,
                              zevxmlul_strings* namesAndValues) {
    Clear(namesAndValues);
    return Guarded(xmlFilePath, [&] {
        CStringList pairs;
        const bool result = SJP_GetAllValues(Str(xmlFilePath), Str(internalName), pairs);
        Put(namesAndValues, pairs);
        return FromBool(result);
    });
}

// One step of a walk: status is read as well as written, so the caller must set it before the
// first call and pass it on to the next.
int zevxmlul_SJP_NextDestination(const char* xmlFilePath, const char* currentInternalName,
                                 char** nextInternalName, int* status, const char* key,
                                 char** valueOut) {
    Clear(nextInternalName);
    Clear(valueOut);
    return Guarded(xmlFilePath, [&] {
        // A null status ends the entry before the export runs. The two text outputs have been
        // emptied by then.
        int& statusWord = Required(status, "the status");
        // The export works on a copy, so that a throw cannot leave the caller's status changed.
        int newStatus = statusWord;
        CString next = Unset();
        CString value = Unset();
        const bool result = SJP_NextDestination(Str(xmlFilePath), Str(currentInternalName), next,
                                                newStatus, Str(key), value);
        Put(nextInternalName, next);
        Put(valueOut, value);
        // Written last, after both Puts: if either throws, the caller's status still has the value
        // it came in with and the step can be repeated.
        statusWord = newStatus;
        return FromBool(result);
    });
}

// Unlike zevxmlul_SJP_AddNewProfile2NewXMLFile, which takes the same arguments, this returns the
// export's result code and not 1 or 0.
int zevxmlul_SJP_AddNewProfile(const char* xmlFilePath, const char* profileName,
                               const char* description, const char* profileVersion,
                               const char* internalName, const char* pathRegistryKey,
                               const char* accessMethod, const char* category,
                               const char* supportFileTypes) {
    return Guarded(xmlFilePath, [&] {
        return SJP_AddNewProfile(Str(xmlFilePath), Str(profileName), Str(description),
                                 Str(profileVersion), Str(internalName), Str(pathRegistryKey),
                                 Str(accessMethod), Str(category), Str(supportFileTypes));
    });
}

// Also returns the export's code. A null newValue is passed as "".
int zevxmlul_SJP_ModifyXMLFile(const char* xmlFilePath, const char* internalName, const char* key,
                               const char* newValue) {
    return Guarded(xmlFilePath, [&] {
        return SJP_ModifyXMLFile(Str(xmlFilePath), Str(internalName), Str(key), Str(newValue));
    });
}

}  // extern "C"
