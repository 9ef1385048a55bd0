#include "platform/vga_status.h"

#include "platform/host_interface.h"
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

// The smallest t with t * kRefreshHz >= the edge's scaled position.
uint64_t next_retrace_edge_us(uint64_t now_us) {
  return next_retrace_edge_us(display_timing(now_us));
}

uint64_t next_retrace_edge_us(const DisplayTiming& t) {
  const uint64_t edge = t.period * kMicro + (t.vertical_retrace ? kRetraceActiveUs * kRefreshHz : kMicro);
  return (edge + kRefreshHz - 1) / kRefreshHz;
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
  const uint64_t now_us = host.now_us();
  const DisplayTiming t = display_timing(now_us);
  host.advance_us(kStatusReadUs);
  // Retraces begin at period boundaries, so one began since the last read
  // when the period moved on. It shows even if it ended unread (the host
  // held the machine), unless the last read was still high: then the
  // program has not yet seen the previous one end, and those the host was
  // too late for are dropped, so a slow host can never keep the bit high.
  const bool began = any_read_ && t.period > last_read_period_;
  const bool report = any_read_ ? began && !last_read_high_ : t.vertical_retrace;
  const bool retrace = report || t.vertical_retrace;
  if (!any_read_ || began) last_read_period_ = t.period;
  any_read_ = true;
  last_read_high_ = retrace;
  uint8_t value = 0;
  if (retrace) value |= 0x08;
  if (t.blanking || retrace) value |= 0x01;
  if (report) host.frame(machine_, FrameKind::Retrace);
  // A late retrace shown after it ended goes low at the next read; otherwise
  // the bit follows the signal until its next edge. Told after the frame,
  // which a host may not hold back.
  if (retrace == t.vertical_retrace) host.steady_until_us(next_retrace_edge_us(t));
  return value;
}

void VgaStatus::write_crtc_data(uint8_t v) {
  if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = v;
}

uint8_t VgaStatus::read_crtc_data() const {
  return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
}

}  // namespace pc
