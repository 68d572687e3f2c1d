// What every harness checks after each input: the layer holds exactly what it held before.
#pragma once

#include "win16.h"
#include "win16_layer.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Message boxes stay in the log, not on standard error: the fuzzer's output is for findings.
inline void Quiet() {
  win16::SetMessageBoxEcho(false);
  win16::ClearMessageBoxLog();
}

// Taken once, after a harness has warmed what the layer creates once per process.
inline win16::LiveCounts& Baseline() {
  static win16::LiveCounts baseline = win16::GetLiveCounts();
  return baseline;
}

// Quiet, then the baseline once the screen's surface, made at its first use, exists.
inline void Start() {
  Quiet();
  HDC screen = GetDC(0);
  ReleaseDC(0, screen);
  Baseline();
}

inline void CheckBaseline(const char* harness) {
  win16::LiveCounts now = win16::GetLiveCounts();
  if (now == Baseline()) return;
  std::fprintf(stderr, "%s: left behind: %s (baseline %s)\n", harness, win16::DescribeLiveCounts(now).c_str(),
               win16::DescribeLiveCounts(Baseline()).c_str());
  std::abort();
}

}  // namespace fuzz
