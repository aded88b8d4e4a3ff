/*
 * Checks the toolkit's parameter descriptions against the routine registry, and checks how words
 * typed for a routine are turned into values. Every registered routine must have a description,
 * and every description must belong to a registered routine. typeArgument turns a word into a
 * Value of the kind that the parameter at a 0-based index takes, or gives an error naming the
 * routine, the 1-based parameter number and its label. describeRoutine builds help text from the
 * description and a usage line.
 */
#include "programs/toolkit/routine_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "suite/app_context.h"
#include "platform/runtime/routines.h"

namespace pos {
namespace {

// Both directions are checked, so a routine registered without a description, or a description
// left after its routine is gone, fails here with its name printed.
TEST(RoutineParameters, EveryRoutineIsDescribedAndEveryDescriptionIsARoutine) {
  Registry r;
  registerAllRoutines(r);
  const auto described = describedRoutines();
  for (const auto& n : r.names())
    EXPECT_NE(std::find(described.begin(), described.end(), n), described.end()) << n;
  for (const auto& n : described) EXPECT_TRUE(r.has(n)) << n;
}

// Typing depends on the parameter, not on the word. "0006" stays text for SEEKSKU's code but
// becomes 6 for an unknown routine. .T. is text for MESS but a logical for NET_USE. The routine
// name is matched regardless of case, as seekSku shows.
TEST(RoutineParameters, WordsBecomeTheKindTheParameterTakes) {
  const struct {
    const char* routine;
    size_t index;
    const char* word;
    Value want;
  } cases[] = {
      {"SEEKSKU", 0, "0006", Value("0006")},  // a code keeps its zeros
      {"seekSku", 0, "\"0006\"", Value("0006")},
      {"BARCODE", 0, "8991000000288", Value("8991000000288")},
      {"BARCODE", 1, "4", Value(4)},
      {"BARCODE", 2, ".F.", Value(false)},
      {"SEEKCBP", 0, "00000000", Value("00000000")},
      {"SEEKCBP", 1, "1000", Value(1000)},
      {"MESS", 0, ".T.", Value(".T.")},  // a text as typed
      {"MESS", 1, "NIL", Value()},      // left out on purpose
      {"D2CHAR", 0, "2024-03-05", Value(Date::fromYmd(2024, 3, 5))},
      {"NET_USE", 1, ".T.", Value(true)},
      {"TK_PRINT", 4, "12", Value(12)},  // any literal, as many as given
      {"TK_PRINT", 2, "\"12\"", Value("12")},
      {"OW", 6, ".T.", Value(true)},       // its presence counts
      {"SOUND", 0, "7", Value(7)},         // beyond the parameters: a literal
      {"NOSUCH", 0, "0006", Value(6)},
  };
  for (const auto& c : cases) {
    const TypedArg t = typeArgument(c.routine, c.index, c.word);
    // ASSERT stops at the first word that fails to type and prints its error, so the failing case
    // is named.
    ASSERT_TRUE(t.value) << c.routine << " " << c.word << ": " << t.error;
    EXPECT_EQ(*t.value, c.want) << c.routine << " " << c.word;
  }
}

// A quoted "1000" is refused for a number parameter rather than converted. Index 1 is reported as
// parameter 2 because messages count from 1.
TEST(RoutineParameters, AValueOfAnotherKindNamesTheRoutineAndTheParameter) {
  const struct {
    const char* routine;
    size_t index;
    const char* word;
    const char* says;
  } cases[] = {
      {"SEEKCBP", 1, "abc", "SEEKCBP parameter 2 (pieces) takes a number"},
      {"SEEKCBP", 1, "\"1000\"", "SEEKCBP parameter 2 (pieces) takes a number"},
      {"BARCODE", 2, "yes", "BARCODE parameter 3 (with text) takes .T. or .F."},
      {"SEEKHARI", 0, "05/03/2024", "SEEKHARI parameter 1 (date) takes a date"},
      {"WOPEN", 3, ".T.", "WOPEN parameter 4 (right) takes a number"},
  };
  for (const auto& c : cases) {
    const TypedArg t = typeArgument(c.routine, c.index, c.word);
    EXPECT_FALSE(t.value) << c.routine << " " << c.word;
    EXPECT_NE(t.error.find(c.says), std::string::npos) << t.error;
  }
}

// The routine is looked up regardless of case, as "seekcbp" shows. A routine without parameters
// says so, and the help lists each numbered parameter with its kind, then what it returns or hands
// back.
TEST(RoutineParameters, HelpShowsParametersKindsResultAndWhatIsHandedBack) {
  const std::string seek = describeRoutine("seekcbp", "SEEKCBP(item code, pieces): ...");
  for (const char* line : {"SEEKCBP  SEEKCBP(item code, pieces)", "1. item code: text",
                           "2. pieces: number", "Returns: cartons, boxes, pieces"})
    EXPECT_NE(seek.find(line), std::string::npos) << line << " in\n" << seek;
  const std::string caripcs = describeRoutine("CARIPCS", "");
  EXPECT_NE(caripcs.find("Parameters: none"), std::string::npos) << caripcs;
  EXPECT_NE(caripcs.find("Hands back: PCS, COS, SEL"), std::string::npos) << caripcs;
  EXPECT_NE(describeRoutine("AFTERDAK", "").find("modulo 256"), std::string::npos);
}

}  // namespace
}  // namespace pos
