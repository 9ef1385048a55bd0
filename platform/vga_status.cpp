#include "platform/vga_status.h"

#include "platform/host.h"
#include "platform/machine.h"

namespace pc {

namespace {
constexpr uint64_t kMicro = 1000000;
}

// Positions within a period and a line are kept as fractions of kMicro so
// that the 1e6 / 60 period needs no rounding.
DisplayTiming display_timing(uint64_t now_us) {
  DisplayTiming t;
  const uint64_t scaled = now_us * kRefreshHz;  // period units * kMicro
  t.period = scaled / kMicro;
  const uint64_t phase = scaled % kMicro;
  t.vertical_retrace = phase < kRetraceActiveUs * kRefreshHz;
  const uint64_t line_phase = (phase * kLinesPerFrame) % kMicro;
  t.blanking = t.vertical_retrace || line_phase >= kMicro / 5 * 4;
  return t;
}

VgaStatus::VgaStatus(Machine& machine) : machine_(machine) {
  reset();
}

void VgaStatus::reset() {
  crtc_.fill(0);
  crtc_index_ = 0;
  misc_output_ = 0x67;
  feature_control_ = 0;
}

uint8_t VgaStatus::read_input_status_1() {
  Host& host = machine_.host();
  const DisplayTiming t = display_timing(host.now_us());
  host.advance_us(kStatusReadUs);
  // A retrace that began and ended while nobody read the register (the
  // host held the machine to show a frame) is still seen by the next read,
  // so that a program waiting for it does not lose a whole period.
  const bool unseen = any_reported_ && t.period != last_reported_period_;
  const bool retrace = t.vertical_retrace || unseen;
  uint8_t value = 0;
  if (retrace) value |= 0x08;
  if (t.blanking || retrace) value |= 0x01;
  if (retrace && (!any_reported_ || t.period != last_reported_period_)) {
    any_reported_ = true;
    last_reported_period_ = t.period;
    ++retraces_reported_;
    host.frame(machine_, FrameKind::Retrace);
  }
  return value;
}

void VgaStatus::write_crtc_data(uint8_t v) {
  if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = v;
}

uint8_t VgaStatus::read_crtc_data() const {
  return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
}

}  // namespace pc
