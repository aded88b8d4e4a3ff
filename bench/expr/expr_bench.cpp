// Key expressions are evaluated once per record when an index is built (up to
// a million records), filters once per record visited.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/table/expr/expression.h"

namespace {

using pos::Date;
using pos::Expression;
using pos::Value;

// Like a work area's field list: a short linear search by upper-case name.
class Record : public pos::NameResolver {
 public:
  std::vector<std::pair<std::string, Value>> fields = {
      {"BARCODE", Value("8991234567890")},
      {"M_KODE", Value("A0012     ")},
      {"M_NAMA", Value("sgm eksplor 400g susu formula   ")},
      {"M_STOK", Value(125)},
      {"TGL", Value(Date::fromYmd(2024, 3, 5))},
  };
  // The first argument is ignored and names must match exactly, so expressions have to name fields
  // in upper case as stored; a miss returns nullopt.
  std::optional<Value> lookup(std::string_view, std::string_view name) override {
    for (const auto& [n, v] : fields) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
};

// Parsing happens once, outside the loop, so only evaluation against the record is timed;
// DoNotOptimize keeps each result from being discarded.
void evalBench(benchmark::State& state, const char* text) {
  const Expression e = Expression::parse(text);
  Record r;
  for (auto _ : state) benchmark::DoNotOptimize(e.eval(r));
  state.SetItemsProcessed(state.iterations());
}

// Times evaluation plus conversion into index key bytes; keySize matches the value's width, such
// as 13 for BARCODE, or 10 for M_KODE plus 8 for DTOS giving 18.
void keyBench(benchmark::State& state, const char* text, size_t keySize) {
  const Expression e = Expression::parse(text);
  Record r;
  for (auto _ : state) benchmark::DoNotOptimize(pos::indexKeyBytes(e.eval(r), keySize, 0));
  state.SetItemsProcessed(state.iterations());
}

// Times parsing alone of the same text the filter case below evaluates.
void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Expression::parse("M_STOK > 0 .AND. M_NAMA = \"SGM\""));
  }
}
BENCHMARK(BM_Parse);

BENCHMARK_CAPTURE(evalBench, field, "BARCODE");
BENCHMARK_CAPTURE(evalBench, upper, "UPPER(M_NAMA)");
BENCHMARK_CAPTURE(evalBench, concat_dtos, "M_KODE+DTOS(TGL)");
BENCHMARK_CAPTURE(evalBench, filter, "M_STOK > 0 .AND. M_NAMA = \"SGM\"");
BENCHMARK_CAPTURE(evalBench, str_number, "STR(M_STOK, 10, 2)");
// The key cases reuse two of the expressions above, so their difference from those shows the key
// conversion's cost.
BENCHMARK_CAPTURE(keyBench, key_field, "BARCODE", 13);
BENCHMARK_CAPTURE(keyBench, key_concat, "M_KODE+DTOS(TGL)", 18);

}  // namespace

BENCHMARK_MAIN();
