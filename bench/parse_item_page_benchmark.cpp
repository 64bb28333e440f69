// ParseItemPage on a store item page of about 200 KB (the page clean-up, the
// rule table over every line, the description and notes rules), beside its
// floor: one memchr pass over the same page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/item_page_text.h"
#include "common/book_record.h"
#include "main/parse_item_page.h"
#include "platform/platform_fake.h"
#include "tests/unit/euc_jp_page.h"
#include "text/text.h"

namespace orvel {
namespace {

constexpr const char* kPagePath = "/work/Temp.html";
constexpr std::string_view kCoverMarker =
    "<dt><a href=\"//images.books.example/book/cabinet/";

const std::string& EucJpItemPage() {
  static const std::string page = ShiftJisToEucJp(bench::ItemPageText());
  return page;
}

void SetPageCounters(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
  state.counters["page_bytes"] = static_cast<double>(size);
}

void BM_ParseItemPage(benchmark::State& state) {
  FakePlatform platform;
  const std::string& page = EucJpItemPage();
  platform.files[kPagePath] = page;
  ClearBase();
  if (!ParseItemPage(platform, kPagePath, kCoverMarker) || BaseField(Field::kTitle).empty()) {
    state.SkipWithError("the benchmark page is not read as an item page");
    return;
  }
  for (auto _ : state) {
    ClearBase();
    bool item_page = ParseItemPage(platform, kPagePath, kCoverMarker);
    benchmark::DoNotOptimize(item_page);
  }
  SetPageCounters(state, page.size());
}
BENCHMARK(BM_ParseItemPage)->Name("ParseItemPage/parse")->Unit(benchmark::kMicrosecond);

// The least any parser must do: look at every byte of the page once.
void BM_ParseItemPageFloor(benchmark::State& state) {
  const std::string& page = EucJpItemPage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(page.data(), '\0', page.size()));
    benchmark::ClobberMemory();
  }
  SetPageCounters(state, page.size());
}
BENCHMARK(BM_ParseItemPageFloor)
    ->Name("ParseItemPage/floor_memchr")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvel
