/*
 * Checks the runtime's dynamic scoping. FrameGuard pushes a named frame on ctx.vars, privates live
 * until their frame is popped, publics outlive frames, and names match in any letter case.
 * Registry calls routines by case-insensitive name, each call adding a frame. So an assignment to
 * an undeclared name vanishes on return, and the call chain lists the innermost routine first. The
 * chain unwinds even when an error escapes. A last case runs guarded() with a scripted
 * ErrorHandler: Retry repeats the operation and Default takes the fallback.
 */
#include <gtest/gtest.h>

#include "platform/runtime/context.h"
#include "platform/runtime/error.h"
#include "platform/runtime/routines.h"
#include "platform/runtime/variables.h"

namespace pos {
namespace {

// A callee that assigns PCS without declaring it, as the carton entry hands
// its results back.
Value assignsPcs(Context& c, const Args&) {
  // PCS is not declared here, so the value lands in a caller's PCS when one is visible; otherwise
  // it lives only in this call's frame.
  c.vars.assign("pcs", 12);
  return {};
}

class VariablesTest : public ::testing::Test {
 protected:
  // The routine is registered in upper case and called below in lower case, so lookups fold case.
  VariablesTest() { reg.add("ASSIGNS_PCS", assignsPcs); }
  Context ctx;
  Registry reg;
};

TEST_F(VariablesTest, CallerWithPcsInScopeSeesTheCalleesValue) {
  FrameGuard caller(ctx.vars, "CALLER");
  ctx.vars.declarePrivate("PCS", 0);
  reg.call(ctx, "assigns_pcs", {});
  EXPECT_EQ(ctx.vars.get("Pcs").num(), 12);
}

TEST_F(VariablesTest, WithoutCallerVariableTheValueIsGoneAfterTheCall) {
  FrameGuard caller(ctx.vars, "CALLER");
  reg.call(ctx, "ASSIGNS_PCS", {});
  EXPECT_FALSE(ctx.vars.exists("PCS"));
  // Reading an undefined name throws rather than giving nil.
  EXPECT_THROW(ctx.vars.get("PCS"), RtError);
}

TEST_F(VariablesTest, OwnPrivateShadowsCallersAndDisappearsOnReturn) {
  ctx.vars.declarePrivate("X", "outer");
  {
    FrameGuard callee(ctx.vars, "CALLEE");
    ctx.vars.declarePrivate("x", "inner");
    ctx.vars.assign("X", "changed");
    EXPECT_EQ(ctx.vars.get("X").str(), "changed");
  }
  // The callee's private is popped with its frame, so the caller's "outer" is back, untouched by
  // the assignment made inside.
  EXPECT_EQ(ctx.vars.get("X").str(), "outer");
}

TEST_F(VariablesTest, PublicsLiveAcrossFramesAndPrivatesShadowThem) {
  {
    FrameGuard f(ctx.vars, "A");
    ctx.vars.declarePublic("NO_LYR", 0);
    ctx.vars.assign("NO_LYR", 3);  // updates the public, creates nothing
  }
  EXPECT_EQ(ctx.vars.get("no_lyr").num(), 3);
  {
    FrameGuard f(ctx.vars, "B");
    ctx.vars.declarePrivate("NO_LYR", 7);
    EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 7);
  }
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 3);
  ctx.vars.declarePublic("NO_LYR", 99);  // declaring again keeps the value
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 3);
  // release removes the public entirely, so the name no longer exists.
  ctx.vars.release("NO_LYR");
  EXPECT_FALSE(ctx.vars.exists("NO_LYR"));
}

TEST_F(VariablesTest, UnknownRoutineIsAnErrorNamingIt) {
  try {
    reg.call(ctx, "nosuch", {});
    FAIL() << "no error";
  } catch (const RtError& e) {
    // The message names the routine in upper case, though it was called in lower case.
    EXPECT_NE(e.description.find("NOSUCH"), std::string::npos);
  }
}

TEST_F(VariablesTest, RoutineSeesHowManyArgumentsItGot) {
  reg.add("COUNT", [](Context&, const Args& a) -> Value { return int(a.size()); });
  EXPECT_EQ(reg.call(ctx, "count", {}).num(), 0);
  EXPECT_EQ(reg.call(ctx, "count", {Value(), Value(1)}).num(), 2);
  // arg gives nil for a position past the end of the arguments, here index 3 of none.
  EXPECT_TRUE(arg({}, 3).isNil());
}

TEST_F(VariablesTest, CallChainListsInnermostFirst) {
  reg.add("INNER", [](Context& c, const Args&) -> Value {
    auto chain = c.vars.callChain();
    std::string s;
    for (auto& r : chain) s += r + ",";
    return s;
  });
  reg.add("OUTER", [this](Context& c, const Args&) -> Value { return reg.call(c, "INNER", {}); });
  // MAIN is the bottom frame the context starts with.
  EXPECT_EQ(reg.call(ctx, "OUTER", {}).str(), "INNER,OUTER,MAIN,");
}

TEST_F(VariablesTest, AnErrorThatLeavesRoutinesStillNamesWhereItHappened) {
  reg.add("READS_HRGKRT", [](Context& c, const Args&) -> Value { return c.vars.get("HRGKRT"); });
  reg.add("CALLER", [this](Context& c, const Args&) -> Value {
    return reg.call(c, "READS_HRGKRT", {});
  });
  try {
    reg.call(ctx, "CALLER", {});
    FAIL() << "no error";
  } catch (const RtError& e) {
    // The error records the chain as it was at the throw, before the frames unwind.
    EXPECT_EQ(e.callChain, (std::vector<std::string>{"READS_HRGKRT", "CALLER", "MAIN"}));
  }
  // The frames pushed by the failed calls are popped as the error leaves them.
  EXPECT_EQ(ctx.vars.callChain(), std::vector<std::string>{"MAIN"});
}

TEST(GuardedTest, RetryRepeatsTheOperationAndDefaultTakesTheFallback) {
  struct Scripted : ErrorHandler {
    std::vector<ErrorChoice> answers;
    ErrorChoice decide(const RtError&) override {
      // Each decision consumes the next scripted answer, in order.
      auto c = answers.front();
      answers.erase(answers.begin());
      return c;
    }
  } h;
  h.answers = {ErrorChoice::Retry, ErrorChoice::Default};
  int tries = 0;
  int r = guarded(h, [&]() -> int {
    ++tries;
    // The last two flags offer Retry and Default, so the handler may answer either.
    throw RtError("fails", "op", "", true, true);
  }, [] { return -1; });
  // The first failure gets Retry and the second gets Default, so there are two tries and the
  // fallback's -1 is returned.
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(r, -1);
}

}  // namespace
}  // namespace pos
