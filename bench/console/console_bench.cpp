// Costs of the console's hot paths on the headless device: presenting and printing.
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "support/headless.h"

namespace myolex {
namespace {

// A present with nothing changed: what every poll of an idle prompt pays.
void BM_PresentUnchanged(benchmark::State& state) {
  HeadlessBackend device;
  Console console(device);
  console.Present();
  for (auto _ : state) console.Present();
}
BENCHMARK(BM_PresentUnchanged);

// A present after one cell changed: what an animation frame or a clock tick pays.
void BM_PresentOneCellChanged(benchmark::State& state) {
  HeadlessBackend device;
  Console console(device);
  std::uint8_t ch = 'a';
  for (auto _ : state) {
    console.Cells()[CellIndex(25, 70)].ch = ch++;
    console.Present();
  }
}
BENCHMARK(BM_PresentOneCellChanged);

// One full row printed on the region's bottom row, scrolling the region (the rising panel).
void BM_PrintLineScrolling(benchmark::State& state) {
  HeadlessBackend device;
  Console console(device);
  const std::string row(80, '\xB1');
  console.SetScrollRegion(4, 22);
  for (auto _ : state) {
    console.MoveCursor(22, 1);
    console.PrintLine(row);
  }
}
BENCHMARK(BM_PrintLineScrolling);

void BM_NumberText(benchmark::State& state) {
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Console::NumberText(x));
    x += 1.25;
  }
}
BENCHMARK(BM_NumberText);

}  // namespace
}  // namespace myolex
