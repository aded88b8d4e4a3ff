// CARIPCS: the worked example, both Esc paths, No with a changed number of
// pieces per carton, and a missing HRGKRT.
#include "lookups/carton_entry.h"

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Runs CARIPCS against a scripted keyboard. Each test queues its keys with script.type before
// calling the routine. atWaits holds the screen as it stood at each wait for a key, so an index
// into it picks one moment of the form.
class CartonEntry : public ToolkitFixture {
 protected:
  CartonEntry() {
    // HRGKRT starts at 1500, the piece price the form multiplies: with 24 pieces per carton the
    // carton price shown is 1500 x 24 = 36,000. The other results start at -1 so a test can tell
    // which of them the routine wrote.
    ctx.vars.declarePrivate("HRGKRT", Value(1500));
    for (const char* v : {"PCS", "COS", "SEL", "KRTPCS", "KRTTRM", "PCSTRM"})
      ctx.vars.declarePrivate(v, Value(-1));
  }
  // Types the text, then Enter. Each character and the Enter are separate waits, so type("24")
  // uses three of them.
  void type(const std::string& text) {
    script.type(text);
    script.type(key::Enter);
  }
  Value var(const char* name) { return ctx.vars.get(name); }
  // The price field (row 16, columns 42 to 56) at the n-th wait for a key
  // (every key typed is one wait).
  std::string priceAt(size_t wait) { return row(atWaits.at(wait), 16).substr(42, 15); }
};

TEST_F(CartonEntry, PiecePriceTimesPiecesPerCartonThenPiecesAndPiecePrice) {
  type("24");
  script.type(key::Enter);  // the carton price as shown
  type("3");
  type("5");
  // Yes ends the form. The results follow from 3 cartons of 24 and 5 pieces: PCS = 3 x 24 + 5 =
  // 77, and COS and SEL = 36,000 / 24 = 1500.
  script.type('Y');
  EXPECT_EQ(routines.call(ctx, "CARIPCS", {}), Value(0));
  // Waits: 2, 4, Enter; then the price field.
  EXPECT_EQ(priceAt(3), "         36,000");
  const std::string form = atWaits.at(3);
  EXPECT_EQ(row(form, 15).substr(27, 23), "1 karton     =   24 pcs");
  EXPECT_EQ(row(form, 16).substr(27, 14), "Harga/krt    =");
  EXPECT_EQ(row(form, 17).substr(27, 34), "Terima/kirim =    0 krt      0 pcs");
  EXPECT_EQ(var("PCS"), Value(77));
  EXPECT_EQ(var("COS"), Value(1500));
  EXPECT_EQ(var("SEL"), Value(1500));
  EXPECT_EQ(var("HRGKRT"), Value(36000));
  // One Enter is still in the keyboard after the routine returns, and nothing is left after it.
  EXPECT_EQ(keys.poll(), std::optional<int>(key::Enter));
  EXPECT_EQ(keys.poll(), std::nullopt);
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(ctx.vars.get("NO_LYR"), Value(0));
}

TEST_F(CartonEntry, EscInTheFirstFieldGoesOnEscAtTheEndClosesWithoutResults) {
  // The first Esc leaves the pieces-per-carton field, but the form still moves on to the price
  // (wait 1). The second Esc, at the price, ends the routine with an empty result. PCS, COS and
  // SEL stay -1, KRTPCS and HRGKRT become 0, and row 16 is blanked.
  script.type(key::Esc);
  script.type(key::Esc);
  EXPECT_EQ(routines.call(ctx, "CARIPCS", {}), Value());
  ASSERT_EQ(atWaits.size(), 2u);
  EXPECT_EQ(priceAt(1), "              0") << "the form went on to the price";
  EXPECT_EQ(row(atWaits.at(1), 17).substr(27, 14), "Terima/kirim =");
  EXPECT_EQ(var("PCS"), Value(-1));
  EXPECT_EQ(var("COS"), Value(-1));
  EXPECT_EQ(var("SEL"), Value(-1));
  EXPECT_EQ(var("KRTPCS"), Value(0));
  EXPECT_EQ(var("HRGKRT"), Value(0));
  EXPECT_EQ(keys.poll(), std::nullopt);
  EXPECT_EQ(ctx.vars.get("NO_LYR"), Value(0));
  EXPECT_EQ(screen.rowText(16), std::string(80, ' '));
}

TEST_F(CartonEntry, EscEndingTheSecondReadingKeepsWhatWasTyped) {
  type("24");
  script.type(key::Enter);
  type("3");
  // Esc in the field after the 3 cartons returns an empty result. It still keeps 3 in KRTTRM and
  // 36,000 in HRGKRT, and PCS is never written.
  script.type(key::Esc);
  EXPECT_EQ(routines.call(ctx, "CARIPCS", {}), Value());
  EXPECT_EQ(var("KRTTRM"), Value(3));
  EXPECT_EQ(var("HRGKRT"), Value(36000));
  EXPECT_EQ(var("PCS"), Value(-1));
  EXPECT_EQ(keys.poll(), std::nullopt);
}

TEST_F(CartonEntry, AfterNoTheCartonPriceFollowsTheNewPiecesPerCartonAtTheShownPiecePrice) {
  struct Case {
    const char* price;  // typed over the shown carton price; "" keeps it
    const char* shownAgain;
    double cos;
  } cases[] = {
      {"", "         18,000", 1500},       // 36,000 / 24 x 12
      {"48000", "         24,000", 2000},  // 48,000 / 24 x 12
  };
  for (const auto& c : cases) {
    atWaits.clear();
    type("24");
    if (*c.price)
      type(c.price);
    else
      script.type(key::Enter);
    type("3");
    type("5");
    // No goes back to the first field with 24 and 3 still shown. 12 becomes the new pieces per
    // carton, and the three Enters keep the shown price, cartons and pieces, so PCS = 3 x 12 + 5 =
    // 41.
    script.type('N');
    type("12");
    script.type(key::Enter);
    script.type(key::Enter);
    script.type(key::Enter);
    script.type('Y');
    EXPECT_EQ(routines.call(ctx, "CARIPCS", {}), Value(0)) << c.price;
    // Waits: 2 4 Enter, the price's keys, 3 Enter, 5 Enter, the question;
    // then the first field again: 1 2 Enter, and the price.
    const size_t again = 3 + (*c.price ? strlen(c.price) + 1 : 1) + 5;
    EXPECT_EQ(row(atWaits.at(again), 15).substr(42, 8), "  24 pcs") << "the values entered so far";
    EXPECT_EQ(row(atWaits.at(again), 17).substr(42, 8), "   3 krt");
    // Three waits later (1, 2, Enter) the price field shows the old carton price / 24 x 12. COS is
    // that new carton price over 12, for example 24,000 / 12 = 2000.
    EXPECT_EQ(priceAt(again + 3), c.shownAgain) << c.price;
    EXPECT_EQ(var("PCS"), Value(41)) << c.price;
    EXPECT_EQ(var("COS"), Value(c.cos)) << c.price;
    EXPECT_EQ(var("SEL"), Value(c.cos)) << c.price;
    EXPECT_EQ(keys.poll(), std::optional<int>(key::Enter));
    // The routine left a carton price in HRGKRT, so the piece price is put back before the next
    // case.
    ctx.vars.assign("HRGKRT", Value(1500));
  }
}

TEST_F(CartonEntry, ZeroPiecesPerCartonGivesZeroPrices) {
  // Enter on the empty first field gives 0 pieces per carton. Both prices come out 0, and PCS is
  // just the 7 loose pieces, since 2 cartons of 0 add nothing.
  script.type(key::Enter);
  script.type(key::Enter);
  type("2");
  type("7");
  script.type('Y');
  EXPECT_EQ(routines.call(ctx, "CARIPCS", {}), Value(0));
  EXPECT_EQ(var("PCS"), Value(7));
  EXPECT_EQ(var("COS"), Value(0));
  EXPECT_EQ(var("SEL"), Value(0));
}

// HRGKRT is never declared here. The call raises the error whose subject is HRGKRT, and NO_LYR
// stays 0.
TEST_F(ToolkitFixture, CaripcsWithoutHrgkrtIsTheGeneralErrorNamingIt) {
  try {
    routines.call(ctx, "CARIPCS", {});
    FAIL() << "no error";
  } catch (const RtError& e) {
    EXPECT_EQ(e.subject, "HRGKRT");
  }
  EXPECT_EQ(ctx.vars.get("NO_LYR"), Value(0)) << "nothing was opened";
}

}  // namespace
}  // namespace pos::testing
