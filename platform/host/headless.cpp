#include "platform/host/headless.h"

namespace pchost {

HeadlessHost::HeadlessHost(Session& session, FrameTime frame_time, std::FILE* console)
    : session_(session), frame_time_(frame_time), console_(console) {}

void HeadlessHost::frame(pc::Machine&, pc::FrameKind kind) {
  // Events are applied at the end of a frame (or early, by a wait), so the
  // time before this frame's share is when the script ran dry.
  if (!script_done_us_ && session_.script_exhausted()) script_done_us_ = now_us_;
  StopSignals::check(session_.frames());
  // A present ends a frame of frame_time; retrace frames come from polling,
  // which has moved the time on already.
  if (kind == pc::FrameKind::Present) {
    // A frame-ms event holds from the frame after it; the part of a
    // microsecond the old time had gathered goes with it.
    const FrameTime time = session_.scripted_frame_time().value_or(frame_time_);
    if (!(time.numerator_us == frame_time_.numerator_us && time.denominator == frame_time_.denominator)) {
      frame_time_ = time;
      remainder_ = 0;
    }
    remainder_ += frame_time_.numerator_us;
    now_us_ += remainder_ / frame_time_.denominator;
    remainder_ %= frame_time_.denominator;
  }
  session_.frame(kind, now_us_);
  if (script_done_us_ && !session_.has_frame_limit() && now_us_ - *script_done_us_ >= kRunOnAfterScriptUs)
    throw ScriptRanOut{};
}

void HeadlessHost::wait_for_input(pc::Machine&) {
  StopSignals::check(session_.frames());
  if (!session_.apply_next_group()) throw ScriptExhausted{};
}

void HeadlessHost::speaker(double frequency_hz) {
  if (frequency_hz > 0.0 && frequency_hz_ <= 0.0) ++tones_;
  frequency_hz_ = frequency_hz;
}

}  // namespace pchost
