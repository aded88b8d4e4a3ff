/*
 * Splits CSV text into rows of fields. A UTF-8 byte-order mark is dropped first, then separatorOf
 * picks the separator from the first line. parseCsv walks the text one character at a time and
 * counts line feeds, so each row records the line it began on, even after a quoted field that
 * spans lines.
 */
#include "shop/csv_rows.h"

namespace pos {

namespace {

// Counts commas, semicolons and tabs outside quotes up to the first line end; a comma wins over a
// semicolon, which wins over a tab. For example, "a;b,c" gives ',' and "a;b" gives ';'. A line
// with none of them gives ','.
char separatorOf(std::string_view text) {
  // The first line, quotes aside, tells which separator the file uses.
  bool quoted = false;
  size_t commas = 0, semicolons = 0, tabs = 0;
  for (char c : text) {
    // The quote toggle comes before the line-end test, so a line end inside a quoted header field
    // does not end the first line.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (commas > 0) return ',';
  if (semicolons > 0) return ';';
  if (tabs > 0) return '\t';
  return ',';
}

}  // namespace

CsvRows parseCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CsvRows out;
  out.separator = separatorOf(text);
  const char sep = out.separator;
  size_t line = 1, i = 0;
  while (i < text.size()) {
    // An empty line is no row.
    if (text[i] == '\n' || text[i] == '\r') {
      // Only '\n' advances the count, so a CRLF counts once; a bare CR skips the character without
      // counting a line.
      if (text[i] == '\n') ++line;
      ++i;
      continue;
    }
    CsvRow row;
    row.line = line;
    std::string field;
    bool rowEnds = false;
    while (!rowEnds) {
      field.clear();
      if (i < text.size() && text[i] == '"') {
        // The line where the quote opened is kept, because after a line end inside quotes the
        // running count has moved on.
        const size_t opened = line;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          const char c = text[i++];
          if (c == '"') {
            // A doubled quote inside quotes gives one quote: "a""b" reads a"b.
            if (i < text.size() && text[i] == '"') {
              field += '"';
              ++i;
            } else {
              closed = true;
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
        // Only the first unclosed quote is recorded, and the field keeps whatever text came after
        // that quote.
        if (!closed && out.unclosedQuoteLine == 0) out.unclosedQuoteLine = opened;
        // Whatever follows the closing quote up to the separator belongs to
        // the field, as spreadsheets read it.
        while (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r')
          field += text[i++];
      } else {
        while (i < text.size() && text[i] != sep && text[i] != '\n' && text[i] != '\r')
          field += text[i++];
      }
      row.fields.push_back(field);
      // The separator is consumed and another field is read, so a row ending in a separator gets
      // an empty last field: "a,b," gives three fields.
      if (i < text.size() && text[i] == sep) {
        ++i;
        continue;
      }
      rowEnds = true;
      // CRLF, LF and a bare CR all end the row.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') {
        ++i;
        ++line;
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace pos
