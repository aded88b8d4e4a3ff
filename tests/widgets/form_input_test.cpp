// Form input: fields shown through pictures, typed, left and read back.
#include "platform/widgets/form_input.h"

#include "platform/value/picture.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// One field to place: the variable it reads and writes, that variable's starting value, and the
// field's picture.
struct FieldCase {
  std::string name;
  Value start;
  std::string picture;
};

// The fixture supplies ctx, screen, script, keys, tone and routines, which persist while a test
// loops over its cases.
class FormInputTest : public ToolkitFixture {
 protected:
  FormInputTest() {
    // Date fields use dd/mm/yyyy. The second entry of the colour pair is the enhanced colour that
    // fields are drawn in.
    ctx.settings.dateFormat = "dd/mm/yyyy";
    screen.setColor("w/n,n/w");
    // SPY records each call's arguments as literals followed by a blank, so a test can see what a
    // hot key handler was given.
    routines.add("SPY", [this](Context&, const Args& a) -> Value {
      std::string s;
      for (const auto& v : a) s += toLiteral(v) + " ";
      spied.push_back(s);
      return {};
    });
  }
  // Places the fields on row 5, 20 columns apart, and reads them.
  int run(const std::vector<FieldCase>& fields, const std::vector<int>& typed) {
    // Each variable is declared with its start value before field places it, because placing draws
    // the current value at once.
    FormInput form(ctx);
    for (size_t i = 0; i < fields.size(); ++i) {
      ctx.vars.declarePrivate(fields[i].name, fields[i].start);
      form.field(fields[i].name, 5, int(i) * 20, fields[i].picture);
    }
    // All keys are queued before read starts; read takes them from the script and returns the key
    // that ended the reading.
    for (int k : typed) script.type(k);
    const int last = form.read();
    // After read, no field may be left pending and no scripted key left unused.
    EXPECT_EQ(form.pending(), 0u);
    EXPECT_EQ(script.pending(), 0u) << "keys left unread";
    return last;
  }
  std::string cells(size_t field, int width) {
    // Fields sit 20 columns apart on row 5, so field i's cells begin at column 20·i.
    return screen.rowText(5).substr(field * 20, size_t(width));
  }
  std::vector<std::string> spied;
};

// Turns each character into its key code, read as unsigned so bytes above 127 stay positive.
std::vector<int> keysOf(const std::string& s) {
  std::vector<int> v;
  for (unsigned char c : s) v.push_back(c);
  return v;
}
// Joins key sequences, so a case can write typed text followed by special keys.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case reads one field and checks its cells, its colours, the variable and the key that ended
// the reading.
TEST_F(FormInputTest, OneFieldTypedAndLeft) {
  const Date d2024 = Date::fromYmd(2024, 3, 5);
  // what names the case, shown is the field's cells afterwards, value is what the variable holds,
  // and lastKey is the key that ended the reading.
  struct Case {
    const char* what;
    FieldCase field;
    std::vector<int> typed;
    std::string shown;  // the field's cells after the reading
    Value value;
    int lastKey;
  } cases[] = {
      {"2, 4, Enter in a field showing 0",
       {"KRTPCS", 0, "9999 pcs"},
       keysOf("24") + std::vector{13},
       "  24 pcs",
       24,
       13},
      {"filling the last position leaves",
       {"KRTPCS", 0, "9999 pcs"},
       keysOf("1234"),
       "1234 pcs",
       1234,
       '4'},
      {"Down leaves too",
       {"N", 7, "9999"},
       keysOf("5") + std::vector{key::Down},
       "   5",
       5,
       key::Down},
      {"the unit text is never typed over",
       {"N", 0, "9999 krt"},
       keysOf("123") + std::vector{key::Right, key::Right, 13},
       " 123 krt",
       123,
       13},
      {"thousands separators skipped",
       {"H", 0, "999,999,999,999"},
       keysOf("36000") + std::vector{13},
       "         36,000",
       36000,
       13},
      {"a minus sign before the digits",
       {"N", 9, "9999"},
       keysOf("-5") + std::vector{13},
       "  -5",
       -5,
       13},
      {"a minus sign after a digit is refused",
       {"N", 9, "9999"},
       keysOf("5-") + std::vector{13},
       "   5",
       5,
       13},
      {"letters refused in a number",
       {"N", 0, "9999"},
       keysOf("a7") + std::vector{13},
       "   7",
       7,
       13},
      {"untyped keeps the value asterisks hide",
       {"N", 123456, "9999 pcs"},
       {13},
       "**** pcs",
       123456,
       13},
      {"untyped keeps decimals rounded away", {"N", 2.6, "9999"}, {13}, "   3", 2.6, 13},
      {"typing into asterisks clears them",
       {"N", 123456, "9999"},
       std::vector{key::Right} + keysOf("8") + std::vector{13},
       "   8",
       8,
       13},
      {"Right then a digit overwrites in place",
       {"N", 1234, "9999"},
       std::vector{key::Right, key::Right} + keysOf("0") + std::vector{13},
       "1204",
       1204,
       13},
      {"Del blanks a digit", {"N", 1234, "9999"}, std::vector{key::Del, 13}, " 234", 234, 13},
      {"Backspace blanks the digit before",
       {"N", 1234, "9999"},
       std::vector{key::End, key::Backspace, 13},
       " 124",
       124,
       13},
      {"a point jumps to the decimals",
       {"N", 0, "999.99"},
       keysOf("12.5") + std::vector{13},
       " 12.50",
       12.5,
       13},
      // End stays on the last position when it is filled.
      {"decimals typed in place",
       {"N", 3.25, "999.99"},
       std::vector{key::End} + keysOf("7"),
       "  3.27",
       3.27,
       '7'},
      {"Backspace over a decimal",
       {"N", 3.25, "999.99"},
       std::vector{key::End, key::Backspace} + keysOf("7") + std::vector{13},
       "  3.75",
       3.75,
       13},
      {"number insert mode",
       {"N", 1234, "9999"},
       std::vector{key::Right, key::Ins} + keysOf("5") + std::vector{key::Ins, 13},
       "1523",
       1523,
       13},
      {"no picture: ten positions", {"N", 5, ""}, std::vector{13}, "         5", 5, 13},
      {"text as wide as the variable, blanks kept",
       {"T", "ab   ", ""},
       keysOf("xy") + std::vector{13},
       "xy   ",
       "xy   ",
       13},
      {"@! capitals as typed",
       {"T", "    ", "@!"},
       keysOf("ab") + std::vector{13},
       "AB  ",
       "AB  ",
       13},
      {"text insert mode",
       {"T", "abc ", ""},
       std::vector{key::Ins} + keysOf("X") + std::vector{key::Ins, 13},
       "Xabc",
       "Xabc",
       13},
      {"text Del closes up",
       {"T", "abcd", ""},
       std::vector{key::Right, key::Del, 13},
       "acd ",
       "acd ",
       13},
      {"text Backspace closes up",
       {"T", "abcd", ""},
       std::vector{key::End, key::Left, key::Backspace, 13},
       "acd ",
       "acd ",
       13},
      {"text Home and End",
       {"T", "ab  ", ""},
       std::vector{key::End} + keysOf("c") + std::vector{key::Home} + keysOf("z") + std::vector{13},
       "zbc ",
       "zbc ",
       13},
      {"a date typed", {"D", Date{}, ""}, keysOf("05032024"), "05/03/2024", d2024, '4'},
      {"a date typed over blanks the rest stays",
       {"D", d2024, ""},
       keysOf("06") + std::vector{13},
       "06/03/2024",
       Date::fromYmd(2024, 3, 6),
       13},
      {"blanks give the empty date",
       {"D", d2024, ""},
       keysOf("        "),
       "  /  /    ",
       Date{},
       ' '},
      {"Esc keeps the former value",
       {"N", 77, "9999"},
       keysOf("12") + std::vector{27},
       "  77",
       77,
       27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorded tones and the screen carry over between cases, so both are cleared first; no
    // case may ring.
    tone.played.clear();
    screen.clear();
    const int last = run({c.field}, c.typed);
    // The returned key and the keyboard's record of the last key must agree, whether it was Enter,
    // Esc, a navigation key or the digit that filled the last position.
    EXPECT_EQ(last, c.lastKey);
    EXPECT_EQ(keys.lastKey(), c.lastKey);
    EXPECT_EQ(cells(0, int(c.shown.size())), c.shown);
    // Values compare as Values: a field left untyped keeps what its picture cannot show, such as
    // 123456 behind asterisks or 2.6 shown as 3.
    EXPECT_EQ(ctx.vars.get(c.field.name), c.value) << toLiteral(ctx.vars.get(c.field.name));
    EXPECT_TRUE(tone.played.empty());
    // Every cell of the field carries the enhanced attribute and the first cell after it the
    // standard one, so the field is exactly as wide as its picture or value.
    for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(screen.at(5, int(i)).attr, 0x70) << i;
    EXPECT_EQ(screen.at(5, int(c.shown.size())).attr, 0x07) << "field wider than its picture";
  }
}

TEST_F(FormInputTest, AFieldIsShownInTheEnhancedColourAsSoonAsItIsPlaced) {
  FormInput form(ctx);
  ctx.vars.declarePrivate("KRTPCS", 0);
  ctx.vars.declarePrivate("HRGKRT", 36000);
  screen.setColor("w/n,gr+/b");
  // Names are matched regardless of case, so the field for "hrgkrt" shows HRGKRT's 36000.
  form.field("KRTPCS", 15, 42, "9999 pcs");
  form.field("hrgkrt", 16, 42, "999,999,999,999");
  EXPECT_EQ(screen.rowText(15).substr(42, 8), "   0 pcs");
  EXPECT_EQ(screen.rowText(16).substr(42, 15), "         36,000");
  // With gr+/b as the enhanced colour, the field uses that attribute as soon as it is placed,
  // before any read.
  EXPECT_EQ(screen.at(15, 42).attr, 0x1E);
  EXPECT_EQ(form.pending(), 2u);
  // discard drops the placed fields unread, so the next read has nothing to wait for and returns
  // 0.
  form.discard();
  EXPECT_EQ(form.pending(), 0u);
  EXPECT_EQ(form.read(), 0);  // nothing pending: no wait
}

TEST_F(FormInputTest, MovingBetweenFieldsAndEndingTheReading) {
  // a, b and c are the values A, B and C hold after the reading.
  struct Case {
    const char* what;
    std::vector<int> typed;
    Value a, b, c;
    int lastKey;
  } cases[] = {
      {"Enter through all three", {13, 13, 13}, 1, 2, 3, 13},
      {"typed values in each", keysOf("7") + std::vector{13} + keysOf("8") + std::vector{13, 13}, 7,
       8, 3, 13},
      {"Up on the first field stays there",
       std::vector{key::Up} + keysOf("9") + std::vector{13, 13, 13}, 9, 2, 3, 13},
      {"Up goes back and keeps what was typed",
       keysOf("7") + std::vector{13} + keysOf("8") + std::vector{key::Up} + keysOf("6") +
           std::vector{13, 13, 13},
       6, 8, 3, 13},
      {"Esc: left fields keep, the edited one its former value",
       keysOf("7") + std::vector{13} + keysOf("8") + std::vector{27}, 7, 2, 3, 27},
      {"Esc at once", {27}, 1, 2, 3, 27},
      {"Down from the last field ends", {24, 24, 24}, 1, 2, 3, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three two-digit fields start at 1, 2 and 3 in every case.
    run({{"A", 1, "99"}, {"B", 2, "99"}, {"C", 3, "99"}}, c.typed);
    EXPECT_EQ(ctx.vars.get("A"), c.a);
    EXPECT_EQ(ctx.vars.get("B"), c.b);
    EXPECT_EQ(ctx.vars.get("C"), c.c);
    EXPECT_EQ(keys.lastKey(), c.lastKey);
    // The second field is redrawn with its final value, right-aligned in two positions, so a
    // one-digit value gets a leading blank.
    EXPECT_EQ(cells(1, 2), c.b.num() < 10 ? " " + numberText(c.b.num()) : numberText(c.b.num()));
  }
}

TEST_F(FormInputTest, AnImpossibleDateRingsAndKeepsTheCursorInTheField) {
  struct Case {
    const char* typed;
    const char* fix;  // typed after Home
    Date expected;
  } cases[] = {
      {"31042024", "30", Date::fromYmd(2024, 4, 30)},
      {"01132024", "0112", Date::fromYmd(2024, 12, 1)},
      {"30022023", "28", Date::fromYmd(2023, 2, 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    tone.played.clear();
    // The bad date fills the field (refused), Enter (refused again), then the fix.
    const int last =
        run({{"D", Date{}, ""}, {"N", 1, "9"}},
            keysOf(c.typed) + std::vector{13, key::Home} + keysOf(c.fix) + std::vector{13, 13});
    EXPECT_EQ(last, 13);
    // The first refusal rings 261 Hz for 439 ms, the tone normalizeTone makes of 261.63 Hz for 8
    // ticks.
    ASSERT_EQ(tone.played.size(), 2u);
    EXPECT_EQ(tone.played[0], (Tone{261, 439}));
    // After Home the fix overwrites only the day, or the day and month, while the rest is kept;
    // the corrected date is stored, and the last Enter leaves the second field.
    EXPECT_EQ(ctx.vars.get("D"), Value(c.expected));
    EXPECT_EQ(cells(0, 10), formatDate(c.expected, "dd/mm/yyyy"));
  }
}

TEST_F(FormInputTest, AHotKeyRunsInTheFieldAndIsToldTheVariable) {
  // F9 runs SPY in the middle of reading a field.
  keys.bind(key::F9, "SPY");
  screen.setCursorShape(3);
  // A handler that moves and hides the cursor: the field gets both back.
  routines.add("MOVER", [](Context& c, const Args&) -> Value {
    c.screen->setCursor(0, 0);
    c.screen->setCursorShape(0);
    return {};
  });
  keys.bind(key::F7, "MOVER");
  std::vector<std::string> cursors;
  // Records row, column and cursor shape each time the keyboard is about to wait, showing where
  // the cursor was while each key was awaited.
  keys.setBeforeWait([&] {
    cursors.push_back(std::to_string(screen.row()) + "," + std::to_string(screen.col()) + "," +
                      std::to_string(screen.cursorShape()));
  });
  const int last =
      run({{"qty", 0, "9999"}, {"Name", "ab", ""}},
          keysOf("1") + std::vector{key::F9, key::F7} + keysOf("2") + std::vector{13, key::F9, 13});
  EXPECT_EQ(last, 13);
  // The hot keys did not disturb the typing: 1 and 2 give 12, and the variable is found as QTY
  // although it was declared as qty.
  EXPECT_EQ(ctx.vars.get("QTY"), 12);
  ASSERT_EQ(spied.size(), 2u);
  // Each call receives "MAIN", 0 and the current field's variable name in capitals.
  EXPECT_EQ(spied[0], "\"MAIN\" 0 \"QTY\" ");
  EXPECT_EQ(spied[1], "\"MAIN\" 0 \"NAME\" ");
  EXPECT_EQ(keys.reading(), "");
  // Waits: 1, F9, F7, 2 in the first field (cursor at its second position after 1).
  ASSERT_GE(cursors.size(), 4u);
  // Before F9 and again before 2, the cursor is at row 5, column 1 with shape 3, although MOVER
  // had moved it to 0,0 and set shape 0.
  EXPECT_EQ(cursors[1], "5,1,3");
  EXPECT_EQ(cursors[3], "5,1,3");
}

}  // namespace
}  // namespace pos::testing
