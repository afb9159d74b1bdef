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
Parameter TextAs(const std::string& text);

template <>
inline CString TextAs<CString>(const std::string& text) {
    return text;
}

template <>
inline const char* TextAs<const char*>(const std::string& text) {
    return text.c_str();
}

inline Outcome OutcomeOf(int result) { return Outcome::code(result); }
inline Outcome OutcomeOf(bool result) { return Outcome::flag(result); }

template <class Result, class... Parameters, std::size_t... Index>
Outcome CallWithTexts(Result (*function)(Parameters...), Call& call,
                      std::index_sequence<Index...>) {
    return OutcomeOf(function(TextAs<Parameters>(call.text(Index))...));
}

template <class Result, class... Parameters>
Outcome CallWithTexts(Result (*function)(Parameters...), Call& call) {
    return CallWithTexts(function, call, std::index_sequence_for<Parameters...>{});
}

}  // namespace detail

// An export whose parameters are all input strings: the arguments in order.
template <auto Function>
Outcome TextsOnly(Call& call) {
    return detail::CallWithTexts(Function, call);
}

// An export that reorders one record list in place.
template <int (*Function)(CsbFileList&)>
Outcome ReorderRecords(Call& call) {
    CsbFileList list = call.records();
    const int code = Function(list);
    call.out().records("csbList", list);
    return Outcome::code(code);
}

// An export that copies records of one type from a source list to a target.
template <int (*Function)(CsbFileList&, CString, CsbFileList&)>
Outcome SelectRecords(Call& call) {
    CsbFileList source = call.records();
    CsbFileList target;
    const int code = Function(source, call.text("fileType"), target);
    call.out().records("targetList", target);
    return Outcome::code(code);
}

// An export that reads the records of a print list file.
template <int (*Function)(CString, CsbFileList&)>
Outcome ReadRecords(Call& call) {
    CsbFileList list;
    const int code = Function(call.text("xmlFilePath"), list);
    call.out().records("csbList", list);
    return Outcome::code(code);
}

}  // namespace zevxmlul::tool
