#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/literal_args.h"
#include "platform/runtime/routines.h"

namespace pos {
namespace {

TEST(RoutineRegistry, EveryPublicRoutineIsCallableByName) {
  Registry r;
  registerAllRoutines(r);
  for (const char* name :
       {"NET_USE", "REC_LOCK", "FIL_LOCK", "ADD_REC", "KUNCI", "CREA_NTX", "WOPEN", "WCLOSE",
        "WCLOSE1", "MESS", "SAYSPREAD", "SOUND", "BELL", "WAITING", "FINISH", "CLEARSLOW",
        "WSELECT", "SETKXLAT", "CSETREF", "SHOWTIME", "WMODE", "WBOARD", "WSETSHADOW", "WBOX",
        "SETKEY", "OK", "ACCEPTAT", "RKEY", "LKEY", "TURUN", "TK_FORM", "TK_MENU", "TK_PRINT",
        "TK_BROWSE", "TK_BROWSEKEY", "HELPPRIN", "HELPSTK", "CHAT", "AFTERDAK", "BARCODE", "EJEK",
        "DAFHRG", "F121CEK"}) {
    EXPECT_TRUE(r.has(name)) << name;
    EXPECT_FALSE(r.summary(name).empty()) << name;
  }
}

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

}  // namespace
}  // namespace pos
