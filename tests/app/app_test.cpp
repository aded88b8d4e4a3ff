/*
 * Checks the suite's public surface: every routine and banner glyph is registered with a summary,
 * literal words from the toolkit command line become the values they write, and toolkit options
 * are parsed with their rules. Options come before the routine name; after it every word,
 * option-like or not, is an argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/app_context.h"
#include "programs/toolkit/literal_args.h"
#include "programs/toolkit/toolkit_options.h"
#include "platform/runtime/routines.h"

namespace pos {
namespace {

// Each listed name must be found and must carry a non-empty summary for the toolkit's help.
TEST(RoutineRegistry, EveryPublicRoutineIsCallableByName) {
  Registry r;
  registerAllRoutines(r);
  for (const char* name :
       {"NET_USE", "REC_LOCK", "FIL_LOCK", "ADD_REC", "KUNCI", "CREA_NTX", "WOPEN", "WCLOSE",
        "WCLOSE1", "MESS", "SAYSPREAD", "SOUND", "BELL", "WAITING", "FINISH", "CLEARSLOW",
        "WSELECT", "SETKXLAT", "CSETREF", "SHOWTIME", "WMODE", "WBOARD", "WSETSHADOW", "WBOX",
        "SETKEY", "KOTAK", "KOTAK1", "KOTAK2", "T_BOX", "T_BTITLE", "OW", "BKLYR", "TTPLYR",
        "PBBA", "SLRM", "AP", "SOWE", "ALFABET", "ALFABET1", "P_CALC", "F_CALC", "OK", "ACCEPTAT", "RKEY", "LKEY", "TURUN",
        "TK_FORM", "TK_MENU", "TK_PRINT", "TK_BROWSE", "TK_BROWSEKEY",
        "SEEKARE", "SEEKTYP", "SEEKSLM", "SEEKSKU", "SEEKSELL", "SEEKCOST1", "SEEKGRP", "SEEKSIZE",
        "SEEKCUS", "SEEKCUSD", "SEEKCUSG", "SEEKCUSAL", "SEEKVEN", "SEEKBNK", "SEEKLOK", "SEEKACC",
        "SEEKSTK", "SEEKSTKT", "SEEKSTKG", "SEEKSTKR", "F_SUBSEEK", "FOWARD", "BACK", "ERASER",
        "K2P", "CBP", "CP", "CLP", "SEEKCBP", "POROS", "POROS1", "D2CHAR", "HARI", "SEEKHARI",
        "JAM", "DELETEFILE", "SYSDATE", "CARIPCS", "HELPPRIN", "HELPSTK", "CHAT", "AFTERDAK",
        "BARCODE", "EJEK", "DAFHRG", "F121CEK"}) {
    EXPECT_TRUE(r.has(name)) << name;
    EXPECT_FALSE(r.summary(name).empty()) << name;
  }
}

TEST(RoutineRegistry, EveryBannerGlyphIsARoutine) {
  Registry r;
  registerAllRoutines(r);
  // Nine fixed names, then 26 single and 26 doubled letters, then ten "_" plus doubled digit names
  // such as "_00".
  std::vector<std::string> names = {"_", "_3", "BK", "EK", "IK", "UK", "_1", "_2", "_4"};
  for (char c = 'A'; c <= 'Z'; ++c) {
    names.push_back(std::string(1, c));
    names.push_back(std::string(2, c));
  }
  for (char d = '0'; d <= '9'; ++d) names.push_back("_" + std::string(2, d));
  // 9 + 26 + 26 + 10 = 71, written as 28 + 43.
  EXPECT_EQ(names.size(), 28u + 43u);
  for (const auto& name : names) {
    EXPECT_TRUE(r.has(name)) << name;
    EXPECT_FALSE(r.summary(name).empty()) << name;
  }
}

// Words that only look like values stay text: "2024-02-30" is no real date and "12abc" no number.
TEST(LiteralArgs, WordsBecomeTheValuesTheyWrite) {
  struct Case {
    const char* word;
    Value want;
  } cases[] = {
      {"\"text\"", Value("text")},  {"'12'", Value("12")},     {"12.5", Value(12.5)},
      {"-3", Value(-3)},            {".T.", Value(true)},      {".f.", Value(false)},
      {"NIL", Value()},             {"2024-03-05", Value(Date::fromYmd(2024, 3, 5))},
      {"2024-02-30", Value("2024-02-30")},  // not a date: stays text
      {"Data sudah", Value("Data sudah")},  {"12abc", Value("12abc")},
      {"\"\"", Value("")},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLiteral(c.word), c.want) << c.word;
}

TEST(ToolkitOptions, ShopAndToday) {
  ToolkitOptions o;
  // No error comes back as nullopt; --today takes the year-month-day form.
  EXPECT_EQ(parseToolkitCall({"--shop", "demo", "--today=2016-12-31", "HARI"}, o), std::nullopt);
  EXPECT_EQ(o.shop, "demo");
  EXPECT_EQ(o.today, Date::fromYmd(2016, 12, 31));
  ASSERT_EQ(o.calls.size(), 1u);
  EXPECT_EQ(o.calls[0].name, "HARI");
  for (const auto& bad : {std::vector<std::string>{"--today", "31/12/2016", "HARI"},
                          std::vector<std::string>{"--today", "2016-02-30", "HARI"},
                          std::vector<std::string>{"HARI", "--shop"}, std::vector<std::string>{"--shop"}}) {
    ToolkitOptions x;
    auto err = parseToolkitCall(bad, x);
    // Here "--shop" follows the routine name, so it is an argument and no error.
    if (bad[0] == "HARI") {
      EXPECT_EQ(err, std::nullopt) << "after the name, words are arguments";
      continue;
    }
    ASSERT_TRUE(err.has_value()) << bad[1];
    // The error text must name the option that was wrong.
    EXPECT_NE(err->find(bad[0]), std::string::npos) << *err;
  }
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// --wav needs a file, --hold takes none, and after the routine name both are ordinary arguments.
TEST(ToolkitOptions, WavTakesAFileAndHoldIsASwitch) {
  struct Case {
    std::vector<std::string> words;
    std::string wav;
    bool hold;
    std::string error;  // empty: accepted
  } cases[] = {
      {{"--wav", "t.wav", "PBBA"}, "t.wav", false, ""},
      {{"--wav=t.wav", "--hold", "ALFABET1", "Rp"}, "t.wav", true, ""},
      {{"--hold", "KOTAK", "--hold"}, "", true, ""},  // after the name it is an argument
      {{"--wav"}, "", false, "--wav needs a value: FILE"},
      // A forgotten value never takes the next option as one; written with = it is a name.
      {{"--wav", "--keys", "x", "BELL"},
       "",
       false,
       "--wav needs a value: FILE, not the option --keys"},
      {{"--wav=--keys", "BELL"}, "--keys", false, ""},
      {{"--hold=yes", "BKLYR"}, "", false, "--hold takes no value"},
  };
  for (const auto& c : cases) {
    ToolkitOptions o;
    auto err = parseToolkitCall(c.words, o);
    // Accepted words give no error, compared here as the empty text.
    EXPECT_EQ(err.value_or(""), c.error) << c.words[0];
    if (err) continue;
    EXPECT_EQ(o.wavFile, c.wav);
    EXPECT_EQ(o.hold, c.hold);
  }
}

}  // namespace
}  // namespace pos
