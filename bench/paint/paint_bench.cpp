// What a whole repaint of the calculator costs, beside the least any repaint
// could: a memcpy of as many bytes as the dialog's pixels take.
//
//   RepaintDialog      the main dialog invalidated whole (with erasing) and
//                      painted again, every control included, headless.
//   MemcpyDialogBytes  one memcpy of width x height x 4 bytes.
//
// Run: build/bin/paint_bench. scripts/bench.sh prints the ratio.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "calculator_dialog.h"
#include "dialog_shell.h"
#include "resource.h"
#include "user/window.h"

namespace {

HWND calculator = nullptr;
size_t dialogBytes = 0;

void pumpUntilIdle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool openCalculator() {
  char pattern[] = "/tmp/dlg-paint-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  setenv("DLG_DESKTOP", pattern, 1);
  setenv("DLG_DISPLAY", "headless", 1);
  setenv("DLG_DRIVE_C", PAINT_BENCH_DRIVE_C, 1);
  instanceHandle = GetModuleHandleA(nullptr);
  calculator = CreateDialogParamA(instanceHandle, MAKEINTRESOURCEA(IDD_TARVOK), nullptr, calculatorDialogProc, 0);
  if (calculator == nullptr) return false;
  ShowWindow(calculator, SW_SHOW);
  pumpUntilIdle();
  const layer::Window* window = layer::findLocalWindow(calculator);
  if (window == nullptr || !window->top) return false;
  dialogBytes = static_cast<size_t>(window->top->surface.width()) * window->top->surface.height() * sizeof(uint32_t);
  return dialogBytes > 0;
}

void RepaintDialog(benchmark::State& state) {
  for (auto _ : state) {
    InvalidateRect(calculator, nullptr, TRUE);
    pumpUntilIdle();
  }
  state.counters["bytes"] = static_cast<double>(dialogBytes);
}
BENCHMARK(RepaintDialog)->Unit(benchmark::kMicrosecond);

void MemcpyDialogBytes(benchmark::State& state) {
  std::vector<uint32_t> from(dialogBytes / sizeof(uint32_t), 0xC0C0C0), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), dialogBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(dialogBytes);
}
BENCHMARK(MemcpyDialogBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!openCalculator()) {
    std::fprintf(stderr, "paint_bench: the calculator's dialog did not open\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyWindow(calculator);
  std::filesystem::remove_all(getenv("DLG_DESKTOP"));
  return 0;
}
