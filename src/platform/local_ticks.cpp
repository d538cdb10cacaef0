/*
 * Reads the system clock once, turns it into milliseconds since local midnight and converts those
 * with MsToTicks.
 */
#include "platform/local_ticks.h"

#include <chrono>
#include <ctime>

#include "platform/backend.h"

namespace talvo {

uint32_t LocalTimeTicks() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm holds whole seconds only, so the fraction comes from the same reading.
  const auto ms_part = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const uint64_t ms = ((local.tm_hour * 60ull + local.tm_min) * 60ull + local.tm_sec) * 1000ull +
                      static_cast<uint64_t>(ms_part);
  return MsToTicks(ms);
}

}  // namespace talvo
