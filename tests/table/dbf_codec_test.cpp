// The DBF header and field-value codec against bytes laid out by hand.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/runtime/error.h"
#include "platform/table/dbf/dbf_header.h"
#include "platform/table/dbf/dbf_values.h"

namespace pos {
namespace {

using test::dbfBytes;
using test::DbfOptions;
using test::FieldSpec;

// Widths 6, 8, 1, 8 and 5 plus the leading flag byte give the record length 29, and field offsets
// are running sums from 1: 1, 7, 15, 16, 24.
const std::vector<FieldSpec> kFields = {
    {"CODE", 'C', 6}, {"PRICE", 'N', 8, 2}, {"OK", 'L', 1}, {"SINCE", 'D', 8}, {"F", 'F', 5}};

TEST(DbfHeader, ParsesFieldsOffsetsCountAndLengths) {
  for (bool extraZero : {false, true}) {
    DbfOptions o;
    o.extraZero = extraZero;
    DbfHeader h = parseDbfHeader(dbfBytes(kFields, {{"A"}, {"B"}}, o), "T.dbf");
    SCOPED_TRACE(extraZero);
    EXPECT_EQ(h.recCount, 2u);
    // A 32-byte table header, one 32-byte descriptor per field and the end byte: 32 + 5 * 32 + 1 =
    // 193, or 194 with the extra zero.
    EXPECT_EQ(h.headerLength, 32 + 5 * 32 + 1 + (extraZero ? 1 : 0));
    EXPECT_EQ(h.recordLength, 1 + 6 + 8 + 1 + 8 + 5);
    ASSERT_EQ(h.fields.size(), 5u);
    std::vector<uint16_t> offsets;
    for (const auto& f : h.fields) offsets.push_back(f.offset);
    EXPECT_EQ(offsets, (std::vector<uint16_t>{1, 7, 15, 16, 24}));
    EXPECT_EQ(h.fields[1].decimals, 2);
    EXPECT_EQ(h.fields[4].type, 'F');
    // Field names match whatever their letter case; an unknown name gives -1.
    EXPECT_EQ(h.fieldIndex("since"), 3);
    EXPECT_EQ(h.fieldIndex("NONE"), -1);
  }
}

// 300 does not fit the length byte, so the decimals byte carries the high part (1 * 256 + 44), and
// a C field then reports 0 decimals; the N field starts at 1 + 300 = 301 and the record is 301 + 5
// = 306 long.
TEST(DbfHeader, CharacterLengthUsesByte17AsHighByte) {
  DbfHeader h = parseDbfHeader(dbfBytes({{"NOTE", 'C', 300}, {"N", 'N', 5, 1}}, {}), "T.dbf");
  EXPECT_EQ(h.fields[0].length, 300);
  EXPECT_EQ(h.fields[0].decimals, 0);
  EXPECT_EQ(h.fields[1].offset, 301);
  EXPECT_EQ(h.recordLength, 306);
}

TEST(DbfHeader, ReadsBothYearEncodings) {
  struct Case {
    uint8_t yy;
    int year;
  } cases[] = {{124, 2024}, {24, 2024}, {95, 1995}, {70, 1970}, {69, 2069}, {100, 2000}};
  for (const auto& c : cases) {
    DbfOptions o;
    o.yearByte = c.yy;
    DbfHeader h = parseDbfHeader(dbfBytes(kFields, {}, o), "T.dbf");
    EXPECT_EQ(h.year, c.year) << "byte " << int(c.yy);
    // dbfBytes is expected to write month 3 whatever year byte it is given.
    EXPECT_EQ(h.month, 3);
  }
  // Writing always uses the form counted from 1900.
  EXPECT_EQ(dbfYearByte(2024), 124);
}

TEST(DbfHeader, EncodeRoundTrips) {
  DbfHeader h;
  h.year = 2031;
  h.month = 12;
  h.day = 31;
  // 70000 needs more than 16 bits, and the 260-wide C field needs the high-byte rule; the record
  // is 1 + 260 + 7 = 268 long.
  h.recCount = 70000;
  h.fields = {{"NAME", 'C', 260, 0, 0}, {"QTY", 'N', 7, 3, 0}};
  std::string bytes = encodeDbfHeader(h);
  DbfHeader back = parseDbfHeader(bytes, "T.dbf");
  EXPECT_EQ(back.recCount, 70000u);
  EXPECT_EQ(back.year, 2031);
  EXPECT_EQ(back.day, 31);
  EXPECT_EQ(back.fields[0].length, 260);
  EXPECT_EQ(back.fields[1].decimals, 3);
  EXPECT_EQ(back.recordLength, 268);
  // Byte 1 is the year byte, so 2031 is written as 2031 - 1900 = 131.
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 131);
}

TEST(DbfHeader, RefusesMarkedAndDamagedHeaders) {
  std::string good = dbfBytes(kFields, {{"A"}});
  auto with = [&](size_t at, char b) {
    std::string s = good;
    s[at] = b;
    return s;
  };
  auto withName = [&](size_t at, const std::string& name) {
    std::string s = good;
    s.replace(at, name.size(), name);
    return s;
  };
  const auto* g = reinterpret_cast<const unsigned char*>(good.data());
  // Taken from the good header so the mismatch cases below can state both the raised length and
  // the one the fields actually give.
  const unsigned headerLength = readU16(g + 8), recordLength = readU16(g + 10);
  auto with16 = [&](size_t at, unsigned v) {
    std::string s = good;
    writeU16(reinterpret_cast<unsigned char*>(s.data()) + at, static_cast<uint16_t>(v));
    return s;
  };
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {with(0, 0x1A), "Table is marked (first byte 0x1A), open it through NET_USE: T.dbf"},
      {with(0, 0x04), "Table is marked (first byte 0x04), open it through NET_USE: T.dbf"},
      {with(0, 0x30), "Damaged table header: T.dbf: unknown version byte 0x30"},
      {good.substr(0, 20), "Damaged table header: T.dbf: shorter than 32 bytes"},
      {std::string(), "Damaged table header: T.dbf: empty file"},
      {with(8, 10), "Damaged table header: T.dbf: header length 10 too small"},
      {good.substr(0, 100), "Damaged table header: T.dbf: file ends inside the header"},
      {with(32 + 5 * 32, 'X'), "Damaged table header: T.dbf: no end of the field list"},
      {with(10, 3), "Damaged table header: T.dbf: fields longer than the record length 3"},
      {with(32 + 3 * 32 + 16, 4), "Damaged table header: T.dbf: field SINCE has length 4"},
      {with(32 + 16, 0), "Damaged table header: T.dbf: field CODE has length 0"},
      {with(32, 0), "Damaged table header: T.dbf: field 1 has no name"},
      // PRICE renamed to "code": one name twice, whatever the letter case.
      {withName(32 + 32, std::string("code\0", 5)),
       "Damaged table header: T.dbf: field CODE is named twice"},
      // Every record would sit at a wrong offset.
      {with16(10, recordLength + 1),
       "Damaged table header: T.dbf: record length " + std::to_string(recordLength + 1) +
           " but the fields add up to " + std::to_string(recordLength)},
      {with16(8, headerLength + 1),
       "Damaged table header: T.dbf: header length " + std::to_string(headerLength + 1) +
           " but the field list ends at " + std::to_string(headerLength)},
      {with16(8, headerLength + 2),
       "Damaged table header: T.dbf: header length " + std::to_string(headerLength + 2) +
           " but the field list ends at " + std::to_string(headerLength)},
  };
  for (const auto& c : cases) {
    try {
      parseDbfHeader(c.bytes, "T.dbf");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const RtError& e) {
      EXPECT_EQ(e.description, c.message);
      EXPECT_TRUE(e.canRetry);
      // Every refusal here lets the caller retry or choose Default.
      EXPECT_TRUE(e.canDefault);
    }
  }
}

TEST(DbfHeader, AcceptsTheZeroByteSomeWritersLeaveAfterTheFieldList) {
  std::string bytes = dbfBytes(kFields, {{"A"}});
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  const uint16_t headerLength = readU16(p + 8);
  // Unlike the header length raised by one in the refusal cases, here the byte added after the
  // field list really is a zero, and the header is accepted with all five fields.
  bytes.insert(headerLength, 1, '\0');
  writeU16(reinterpret_cast<unsigned char*>(bytes.data()) + 8, headerLength + 1);
  DbfHeader h = parseDbfHeader(bytes, "T.dbf");
  EXPECT_EQ(h.headerLength, headerLength + 1);
  EXPECT_EQ(h.fields.size(), kFields.size());
}

TEST(DbfValues, NumbersAreRoundedRightAlignedOrRefused) {
  struct Case {
    double v;
    unsigned width, dec;
    // Rounding goes half away from zero even where a double holds the value just below the half
    // (1.005, 2.675, -2.5); -0.001 prints with no minus sign; 99.995 rounds to 100.00, six
    // characters in a width of 5, so it does not fit, like -9999 in 4.
    const char* text;  // nullptr: does not fit
  } cases[] = {
      {-12.5, 8, 2, "  -12.50"}, {12.5, 8, 2, "   12.50"},
      {0, 5, 0, "    0"},        {1.005, 6, 2, "  1.01"},
      {2.675, 6, 2, "  2.68"},   {-2.5, 4, 0, "  -3"},
      {0.5, 4, 2, "0.50"},       {-0.001, 6, 2, "  0.00"},
      {99999, 5, 0, "99999"},    {100000, 5, 0, nullptr},
      {-9999, 4, 0, nullptr},    {99.995, 5, 2, nullptr},
      {1e300, 20, 0, nullptr},   {123456789012.0, 12, 0, "123456789012"},
  };
  for (const auto& c : cases) {
    auto got = formatDbfNumber(c.v, c.width, c.dec);
    if (c.text) {
      EXPECT_EQ(got.value_or("<none>"), c.text) << c.v;
    } else {
      EXPECT_FALSE(got) << c.v << " gave " << *got;
    }
  }
}

TEST(DbfValues, DecodeEachType) {
  // Fields are built as name, type, length, decimals, offset.
  DbfField c{"C", 'C', 4, 0, 1}, n{"N", 'N', 8, 2, 1}, l{"L", 'L', 1, 0, 1}, d{"D", 'D', 8, 0, 1},
      raw{"M", 'M', 3, 0, 1};
  EXPECT_EQ(decodeDbfValue(c, "ab  ").str(), "ab  ");
  EXPECT_EQ(decodeDbfValue(n, "  -12.50").num(), -12.5);
  // Blank and starred numbers both decode as 0, and a value may start with its decimal point.
  EXPECT_EQ(decodeDbfValue(n, "        ").num(), 0);
  EXPECT_EQ(decodeDbfValue(n, "     .25").num(), 0.25);
  EXPECT_EQ(decodeDbfValue(n, "********").num(), 0);
  for (char t : std::string("TtYy")) EXPECT_TRUE(decodeDbfValue(l, std::string(1, t)).logical());
  // Only T, t, Y and y are true; every other letter, including ? and a blank, is false.
  for (char f : std::string("FfNn? ")) EXPECT_FALSE(decodeDbfValue(l, std::string(1, f)).logical());
  EXPECT_EQ(decodeDbfValue(d, "20240229").date(), Date::fromYmd(2024, 2, 29));
  EXPECT_TRUE(decodeDbfValue(d, "        ").date().empty());
  // An M field is returned as its raw bytes, unchanged.
  EXPECT_EQ(decodeDbfValue(raw, "\x01\x02 ").str(), "\x01\x02 ");
}

TEST(DbfValues, EncodeEachTypeAndRefuseMismatches) {
  DbfField c{"C", 'C', 4, 0, 1}, n{"N", 'N', 6, 1, 1}, l{"L", 'L', 1, 0, 1}, d{"D", 'D', 8, 0, 1},
      raw{"M", 'M', 3, 0, 1};
  EXPECT_EQ(encodeDbfValue(c, Value("ab"), "T"), "ab  ");
  // Character values are padded with spaces or cut to the field's width.
  EXPECT_EQ(encodeDbfValue(c, Value("abcdef"), "T"), "abcd");
  // -3.25 rounds away from zero to -3.3 and is right-aligned in 6 characters.
  EXPECT_EQ(encodeDbfValue(n, Value(-3.25), "T"), "  -3.3");
  EXPECT_EQ(encodeDbfValue(l, Value(true), "T"), "T");
  EXPECT_EQ(encodeDbfValue(l, Value(false), "T"), "F");
  EXPECT_EQ(encodeDbfValue(d, Value(Date::fromYmd(1999, 12, 31)), "T"), "19991231");
  // An empty date is written as eight spaces, the form that decodes back to an empty date.
  EXPECT_EQ(encodeDbfValue(d, Value(Date{}), "T"), "        ");
  struct Bad {
    const DbfField* f;
    Value v;
    const char* message;
  } bad[] = {
      {&c, Value(1), "Data type mismatch: field C (C) cannot hold a value of type N"},
      {&n, Value("1"), "Data type mismatch: field N (N) cannot hold a value of type C"},
      {&n, Value(123456.0), "Number does not fit field N (N 6,1): 123456"},
      {&l, Value(), "Data type mismatch: field L (L) cannot hold a value of type U"},
      {&d, Value("20240101"), "Data type mismatch: field D (D) cannot hold a value of type C"},
      {&raw, Value("abc"), "Field M of type M cannot be written"},
  };
  for (const auto& b : bad) {
    try {
      encodeDbfValue(*b.f, b.v, "T");
      ADD_FAILURE() << "accepted " << b.message;
    } catch (const RtError& e) {
      EXPECT_EQ(e.description, b.message);
      // The table name passed to the encoder becomes the error's subject.
      EXPECT_EQ(e.subject, "T");
    }
  }
}

}  // namespace
}  // namespace pos
