#pragma once
// Rows of a CSV file as dbftool's `dump --csv` writes them and spreadsheets
// save them again (RFC 4180): fields separated by commas (by semicolons or
// tabs when the first line holds no comma, as some spreadsheets save),
// quoted with '"' where they hold one of those, a quote doubled inside;
// CRLF or LF line ends, a line end inside quotes kept; a UTF-8 byte-order
// mark at the start read past; empty lines skipped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

struct CsvRow {
  size_t line = 0;  // where the row begins in the file, from 1
  std::vector<std::string> fields;
};

struct CsvRows {
  std::vector<CsvRow> rows;  // the header row first
  char separator = ',';
  // Set when the text ended inside quotes: the line where they opened.
  size_t unclosedQuoteLine = 0;
};

CsvRows parseCsv(std::string_view text);

}  // namespace pos
