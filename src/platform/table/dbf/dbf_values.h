#pragma once
// Field values as stored in DBF records.
//   C  bytes left-aligned, blank-padded, cut to the width
//   N  ASCII right-aligned, '-' before the first digit, exactly `decimals`
//      digits after a '.', rounded half away from zero; blanks read as 0
//   L  'T'/'F' written; T t Y y read as true
//   D  YYYYMMDD, eight blanks when empty
// Any other type is handed out as its raw bytes and never written.
#include <optional>
#include <string>
#include <string_view>

#include "platform/table/dbf/dbf_header.h"
#include "platform/value/value.h"

namespace pos {

Value decodeDbfValue(const DbfField& f, std::string_view bytes);

// Exactly f.length bytes. A value of the wrong type, a number that does not
// fit and a field type that is not written are RtErrors (nothing is changed).
std::string encodeDbfValue(const DbfField& f, const Value& v, const std::string& subject);

// The text of a number in a field of that width; nullopt when it does not fit.
std::optional<std::string> formatDbfNumber(double v, unsigned width, unsigned decimals);
double parseDbfNumber(std::string_view text);

}  // namespace pos
