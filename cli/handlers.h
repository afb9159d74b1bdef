#pragma once

// Handlers made from an export's signature, for the shapes that several
// exports share. Each is a plain function, usable as a table entry's Handler.

#include <cstddef>
#include <utility>

#include "call.h"

namespace zevxmlul::tool {

namespace detail {

// The command-line text as the export's parameter: a string copy for CString,
// the characters for the plain-string forms.
template <class Parameter>
Parameter textAs(const std::string& text);

template <>
inline CString textAs<CString>(const std::string& text) {
    return text;
}

template <>
inline const char* textAs<const char*>(const std::string& text) {
    return text.c_str();
}

inline Outcome outcomeOf(int result) { return Outcome::code(result); }
inline Outcome outcomeOf(bool result) { return Outcome::flag(result); }

template <class Result, class... Parameters, std::size_t... Index>
Outcome callWithTexts(Result (*function)(Parameters...), Call& call,
                      std::index_sequence<Index...>) {
    return outcomeOf(function(textAs<Parameters>(call.text(Index))...));
}

template <class Result, class... Parameters>
Outcome callWithTexts(Result (*function)(Parameters...), Call& call) {
    return callWithTexts(function, call, std::index_sequence_for<Parameters...>{});
}

}  // namespace detail

// An export whose parameters are all input strings: the arguments in order.
template <auto Function>
Outcome textsOnly(Call& call) {
    return detail::callWithTexts(Function, call);
}

// An export that reorders one record list in place.
template <int (*Function)(CsbFileList&)>
Outcome reorderRecords(Call& call) {
    CsbFileList list = call.records();
    const int code = Function(list);
    call.out().records("csbList", list);
    return Outcome::code(code);
}

// An export that copies records of one type from a source list to a target.
template <int (*Function)(CsbFileList&, CString, CsbFileList&)>
Outcome selectRecords(Call& call) {
    CsbFileList source = call.records();
    CsbFileList target;
    const int code = Function(source, call.text("fileType"), target);
    call.out().records("targetList", target);
    return Outcome::code(code);
}

// An export that reads the records of a print list file.
template <int (*Function)(CString, CsbFileList&)>
Outcome readRecords(Call& call) {
    CsbFileList list;
    const int code = Function(call.text("xmlFilePath"), list);
    call.out().records("csbList", list);
    return Outcome::code(code);
}

}  // namespace zevxmlul::tool
