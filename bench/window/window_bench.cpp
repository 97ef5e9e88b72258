// Costs of opening, closing and raising windows, which copy every cell of a window (and of
// the windows above it) between the screen and the saved rectangles, and of a whole dialog.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/window_stack.h"

// Counts heap allocations, so that each benchmark can report how many one iteration makes.
// This counter is the benchmark program's own instrumentation, not state of the system.
namespace {
std::atomic<long> allocations{0};
}  // namespace

// All three are kept out of line: inlined into their callers, GCC takes the malloc and free
// for a mismatched new and delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace myolex {
namespace {

// A fresh window system on the headless device, the screen filled with text.
struct Desk : testing::WindowStack<> {
  Desk() {
    mouse.InitInputLayer();
    ws.InitWindows();
    for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
      console.Cells()[i] = Cell{static_cast<std::uint8_t>('a' + i % 26), 0x1E};
    }
  }
  void Open(int handle, int top, int left, int bottom, int right) {
    ws.OpenWindow(handle, {top, left, bottom, right}, {.colours = {15, 1, 14, 1, 15}});
  }
  HeadlessBackend& backend = device;
  WindowSystem& ws = windows;
};

// Reports the heap allocations per iteration counted since `before`.
void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

// Opens and closes the largest window there is: interior rows 3-24, columns 2-79.
void BM_OpenCloseFullWindow(benchmark::State& state) {
  Desk desk;
  desk.Open(1, 3, 2, 24, 79);  // the first open sizes the saved rectangles
  desk.ws.CloseWindow(1);
  const long before = allocations.load();
  for (auto _ : state) {
    desk.Open(1, 3, 2, 24, 79);
    desk.ws.CloseWindow(1);
    benchmark::DoNotOptimize(desk.console.Cells().data());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_OpenCloseFullWindow)->Unit(benchmark::kMicrosecond);

// Raises the bottom window of ten stacked ones (each 15 x 60, one row and two columns apart):
// all ten are lifted off and laid back.
void BM_RaiseBottomOfTen(benchmark::State& state) {
  Desk desk;
  for (int h = 1; h <= 10; ++h) desk.Open(h, 3 + h, 2 * h, 17 + h, 59 + 2 * h);
  for (int h = 1; h <= 10; ++h) desk.ws.RaiseWindow(desk.ws.StackEntry(1));  // warm the slots
  const long before = allocations.load();
  for (auto _ : state) {
    desk.ws.RaiseWindow(desk.ws.StackEntry(1));
    benchmark::DoNotOptimize(desk.console.Cells().data());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_RaiseBottomOfTen)->Unit(benchmark::kMicrosecond);

// The area dialog from open to close, chosen with Enter on the first poll.
void BM_AreaDialog(benchmark::State& state) {
  Desk desk;
  desk.Open(1, 5, 5, 20, 60);
  const long before = allocations.load();
  for (auto _ : state) {
    desk.backend.PushKey("\r");
    benchmark::DoNotOptimize(desk.ws.ShowAlert(
        "|Choose the area of the test|||", {9, 2, 15, 79},
        {.captions = {"Lower Extremity O&I", "Upper Extremity O&I", "Random Questions"}}));
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_AreaDialog)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace myolex
