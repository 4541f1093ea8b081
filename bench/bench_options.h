// Options every benchmark file shares.
#pragma once
#include <cstdlib>

namespace bench {

// The least time a benchmark that asks for a steady figure runs: its own
// value, or VELTRANE_BENCH_MIN_TIME (seconds) when set, so that a smoke run of
// every benchmark stays short.
inline double MinTime(double wanted) {
  const char* v = std::getenv("VELTRANE_BENCH_MIN_TIME");
  if (v == nullptr || *v == '\0') return wanted;
  char* end = nullptr;
  const double t = std::strtod(v, &end);
  return end != v && t > 0 ? t : wanted;
}

}  // namespace bench
