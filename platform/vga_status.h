// VGA display timing: the CRT controller's registers and the status it
// reports. The emulated display refreshes at 60 Hz: retrace n begins at
// n * period_us (period_us = 1e6 / 60) and lasts kRetraceActiveUs.
//
//   3DAh read   input status 1: bit 3 vertical retrace, bit 0 display
//               disabled (horizontal or vertical blanking). Every read moves
//               the host's virtual time on by kStatusReadUs, so polling
//               loops run deterministically headless; the read that first
//               sees a retrace reports it to the host as a frame. A retrace
//               that passed between two reads shows in the second one, if
//               the first was low; the bit is low again before another
//               retrace is reported, and those a late host missed meanwhile
//               are dropped, never reported back to back. The host hears
//               until when the retrace bit it read stays as it is.
//   3D4h/3D5h   CRT controller index / data (registers 00h..18h, stored)
//   3C2h write  miscellaneous output (stored; read back at 3CCh)
//   3C2h read   input status 0 (00h)
//   3DAh write  feature control (stored; read back at 3CAh)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class Host;
class Machine;

constexpr uint64_t kRefreshHz = 60;
constexpr uint64_t kRetraceActiveUs = 635;  // about 20 lines of 525
constexpr uint64_t kLinesPerFrame = 525;
constexpr uint64_t kStatusReadUs = 2;

// Pure timing of the display at time t: which retrace period it is in and
// whether the retrace / blanking signals are active.
struct DisplayTiming {
  uint64_t period = 0;  // index of the refresh period containing t
  bool vertical_retrace = false;
  bool blanking = false;
};
DisplayTiming display_timing(uint64_t now_us);

// The first time after now_us at which the vertical retrace signal changes:
// the end of the retrace now_us is in, or else the start of the next one.
uint64_t next_retrace_edge_us(uint64_t now_us);
// The same, from the timing already found for that moment.
uint64_t next_retrace_edge_us(const DisplayTiming& t);

class VgaStatus {
 public:
  explicit VgaStatus(Machine& machine);
  void reset();

  uint8_t read_input_status_1();  // 3DAh
  void write_crtc_index(uint8_t v) { crtc_index_ = v; }
  uint8_t crtc_index() const { return crtc_index_; }
  void write_crtc_data(uint8_t v);
  uint8_t read_crtc_data() const;
  void write_misc_output(uint8_t v) { misc_output_ = v; }
  uint8_t misc_output() const { return misc_output_; }
  void write_feature_control(uint8_t v) { feature_control_ = v; }
  uint8_t feature_control() const { return feature_control_; }

 private:
  Machine& machine_;
  std::array<uint8_t, 0x19> crtc_{};
  uint8_t crtc_index_ = 0;
  uint8_t misc_output_ = 0x67;
  uint8_t feature_control_ = 0;
  bool any_read_ = false;
  uint64_t last_read_period_ = 0;  // the latest period a read has been in
  bool last_read_high_ = false;
};

}  // namespace pc
