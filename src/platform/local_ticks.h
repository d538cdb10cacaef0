// The PC's time-of-day tick counter from the machine's clock, for the backends that run on real
// time (the window, the web page).
#pragma once

#include <cstdint>

namespace talvo {

// The ticks since local midnight, as the BIOS counted them (MsToTicks of the milliseconds).
uint32_t LocalTimeTicks();

}  // namespace talvo
