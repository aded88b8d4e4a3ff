// Every worked figure of the quantity formats, the rounding and width
// decisions, SEEKCBP on the demo shop, and where the counts are left.
#include "lookups/quantity_formats.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace pos::testing {
namespace {

TEST_F(ToolkitFixture, QuantityFormatsGiveTheWorkedFigures) {
  struct Case {
    const char* routine;
    double pieces, kem1, kem2;
    const char* want;
  } cases[] = {
      {"K2P", 1000, 4, 6, "41/2/4"},
      {"K2P", 0, 4, 6, "0/0/0"},
      {"K2P", -40, 2, 12, "-1/-1/-4"},
      {"CBP", 1000, 4, 6, "   41   2    4"},
      {"CBP", 0, 4, 6, "    0   0    0"},
      {"CBP", -40, 2, 12, "   -1  -1   -4"},
      {"CBP", 25, 0, 12, "    0   2    1"},
      {"CBP", 25, 2, 0, "    0   0   25"},
      {"CBP", 25, 0, 0, "    0   0   25"},
      {"CP", 1000, 4, 6, "   41/    16"},
      {"CP", 0, 4, 6, "    0/     0"},
      {"CLP", 1000, 4, 6, "  41   2   4"},
      {"CLP", 150, 10, 12, "   0   1   6"},
      {"CLP", 30, 1, 12, "   0   2   6"},
      {"CLP", 0, 4, 6, "   0   0   0"},
      {"CLP", 25, 0, 12, "   0   0   1"},
      // Fractions: a fractional piece count, shown rounded, halves away from zero.
      {"CBP", 10.6, 4, 6, "    0   1    5"},
      {"CBP", 2.5, 0, 0, "    0   0    3"},
      {"CBP", -2.5, 0, 0, "    0   0   -3"},
      {"CBP", -1.25, 1, 1, "   -1   0    0"},  // truncation toward zero
      // A negative part that rounds to zero shows no minus.
      {"CBP", -0.4, 4, 6, "    0   0    0"},
      {"K2P", 0.4, 0, 0, "0/0/0"},
      // Too wide for the picture: asterisks, in K2P too.
      {"CBP", 1e7, 1, 1, "*****   0    0"},
      {"K2P", 123456, 1, 1, "****/0/0"},
      {"K2P", 5000, 1, 5000, "1/0/0"},
      {"CP", 123456, 0, 0, "    0/ *****"},
      {"CLP", 99999, 1, 12, "   0 ***   3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(routines.call(ctx, c.routine, {c.pieces, c.kem1, c.kem2}), Value(c.want))
        << c.routine << "(" << c.pieces << ", " << c.kem1 << ", " << c.kem2 << ")";
}

TEST_F(ToolkitFixture, CountsReachACallerThatHasThemAndAreGoneOtherwise) {
  for (const char* v : {"_K", "_B", "_P", "_KK", "_BB", "_PP"})
    ctx.vars.declarePrivate(v, Value("old"));
  routines.call(ctx, "K2P", {Value(1000), Value(4), Value(6)});
  EXPECT_EQ(ctx.vars.get("_K"), Value(41));
  EXPECT_EQ(ctx.vars.get("_B"), Value(2));
  EXPECT_EQ(ctx.vars.get("_P"), Value(4));
  EXPECT_EQ(ctx.vars.get("_KK"), Value("41/"));
  EXPECT_EQ(ctx.vars.get("_BB"), Value("2/"));
  EXPECT_EQ(ctx.vars.get("_PP"), Value("4"));
  // The dozen rule moves the cartons in the variables too.
  routines.call(ctx, "CLP", {Value(150), Value(10), Value(12)});
  EXPECT_EQ(ctx.vars.get("_K"), Value(0));
  EXPECT_EQ(ctx.vars.get("_B"), Value(1));
  for (const char* v : {"_K", "_B", "_P", "_KK", "_BB", "_PP"}) ctx.vars.release(v);
  routines.call(ctx, "K2P", {Value(1000), Value(4), Value(6)});
  for (const char* v : {"_K", "_B", "_P", "_KK", "_BB", "_PP"})
    EXPECT_FALSE(ctx.vars.exists(v)) << v;
}

class SeekCbp : public ShopFixture {};

TEST_F(SeekCbp, ItemsPackSizesOrOneAndOneAndTheCallersAreaBack) {
  const RawTable items = raw("MASTPOS");
  size_t i = 0;  // an item with pack sizes that split 1000 pieces three ways
  while (!(std::stod(items.get(i, "M_BOX")) > 1 && std::stod(items.get(i, "M_PCS")) > 1)) ++i;
  const double kem1 = std::stod(items.get(i, "M_BOX")), kem2 = std::stod(items.get(i, "M_PCS"));
  ws.select(kAreaArea);
  ctx.vars.declarePrivate("KEM_1");
  ctx.vars.declarePrivate("KEM_2");
  EXPECT_EQ(routines.call(ctx, "SEEKCBP", {Value(items.get(i, "M_SKU")), Value(1000)}),
            routines.call(ctx, "CBP", {Value(1000), Value(kem1), Value(kem2)}));
  EXPECT_EQ(ctx.vars.get("KEM_1"), Value(kem1));
  EXPECT_EQ(ctx.vars.get("KEM_2"), Value(kem2));
  EXPECT_EQ(routines.call(ctx, "SEEKCBP", {Value("ZZZZZZZZ"), Value(25)}), Value("   25   0    0"));
  EXPECT_EQ(ctx.vars.get("KEM_1"), Value(1));
  EXPECT_EQ(ctx.vars.get("KEM_2"), Value(1));
  EXPECT_EQ(ws.current(), kAreaArea);
}

}  // namespace
}  // namespace pos::testing
