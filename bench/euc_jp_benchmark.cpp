// EucJpToShiftJis on 50 MB of store pages, beside its floor (one memcpy of
// the buffer) and the C library's iconv from EUC-JP-MS to CP932 on the same
// buffer, whose output must be byte for byte ours. A new text of 50 MB is
// fresh memory for every call, and its page faults are a good part of the
// cost: the copy into a new text shows what that part is, and the conversion
// page by page, as the plug-in converts, what is left without it.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "bench/item_page_text.h"
#include "tests/unit/euc_jp_page.h"
#include "text/text_helpers.h"

namespace orvel {
namespace {

constexpr std::size_t kBufferSize = 50 * 1000 * 1000;

// The item page again and again, whole pages up to 50 MB.
const std::string& EucJpPage() {
  static const std::string page = ShiftJisToEucJp(bench::ItemPageText());
  return page;
}

const std::string& EucJpPages() {
  static const std::string pages = [] {
    const std::string& page = EucJpPage();
    std::string buffer;
    buffer.reserve(kBufferSize + page.size());
    while (buffer.size() < kBufferSize) buffer += page;
    return buffer;
  }();
  return pages;
}

void SetBufferCounters(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
  state.counters["input_MB"] = static_cast<double>(size) / 1e6;
}

void BM_EucJpToShiftJis(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  for (auto _ : state) {
    Text converted = EucJpToShiftJis(pages);
    benchmark::DoNotOptimize(converted.data());
  }
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_EucJpToShiftJis)->Name("EucJpToShiftJis/convert")->Unit(benchmark::kMillisecond);

void BM_EucJpToShiftJisPerPage(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  const std::size_t page_size = EucJpPage().size();
  for (auto _ : state) {
    for (std::size_t start = 0; start < pages.size(); start += page_size) {
      Text converted = EucJpToShiftJis(std::string_view(pages).substr(start, page_size));
      benchmark::DoNotOptimize(converted.data());
    }
  }
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_EucJpToShiftJisPerPage)
    ->Name("EucJpToShiftJis/convert_page_by_page")
    ->Unit(benchmark::kMillisecond);

// What any function that returns a new text of the input's size pays.
void BM_NewTextCopy(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  for (auto _ : state) {
    Text copy(pages);
    benchmark::DoNotOptimize(copy.data());
  }
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_NewTextCopy)
    ->Name("EucJpToShiftJis/copy_into_new_text")
    ->Unit(benchmark::kMillisecond);

// Copying the input into a buffer allocated once: no conversion is faster.
void BM_EucJpToShiftJisFloor(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  std::string copy(pages.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), pages.data(), pages.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_EucJpToShiftJisFloor)
    ->Name("EucJpToShiftJis/floor_memcpy")
    ->Unit(benchmark::kMillisecond);

// True when iconv converts all of `input` into `*output` (sized for it).
bool Iconv(iconv_t converter, const std::string& input, std::string* output) {
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char* out = output->data();
  std::size_t out_left = output->size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return false;
  }
  output->resize(output->size() - out_left);
  return true;
}

void BM_EucJpToShiftJisIconv(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  iconv_t converter = iconv_open("CP932", "EUC-JP-MS");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no EUC-JP-MS to CP932 converter");
    return;
  }
  std::string output(pages.size(), '\0');
  if (!Iconv(converter, pages, &output) || output != EucJpToShiftJis(pages)) {
    iconv_close(converter);
    state.SkipWithError("iconv's output is not EucJpToShiftJis's");
    return;
  }
  for (auto _ : state) {
    output.resize(pages.size());
    benchmark::DoNotOptimize(Iconv(converter, pages, &output));
    benchmark::DoNotOptimize(output.data());
  }
  iconv_close(converter);
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_EucJpToShiftJisIconv)->Name("EucJpToShiftJis/iconv")->Unit(benchmark::kMillisecond);

// iconv into a new buffer for every call, as EucJpToShiftJis returns a new
// text: the two on the same footing.
void BM_EucJpToShiftJisIconvIntoNewText(benchmark::State& state) {
  const std::string& pages = EucJpPages();
  iconv_t converter = iconv_open("CP932", "EUC-JP-MS");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no EUC-JP-MS to CP932 converter");
    return;
  }
  for (auto _ : state) {
    std::string output(pages.size(), '\0');
    benchmark::DoNotOptimize(Iconv(converter, pages, &output));
    benchmark::DoNotOptimize(output.data());
  }
  iconv_close(converter);
  SetBufferCounters(state, pages.size());
}
BENCHMARK(BM_EucJpToShiftJisIconvIntoNewText)
    ->Name("EucJpToShiftJis/iconv_into_new_text")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvel
