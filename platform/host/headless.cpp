#include "platform/host/headless.h"

namespace pchost {

HeadlessHost::HeadlessHost(Session& session, FrameTime frame_time, std::FILE* console)
    : session_(session), frame_clock_(frame_time), console_(console) {}

void HeadlessHost::frame(pc::Machine&, pc::FrameKind kind) {
  // Events are applied at the end of a frame (or early, by a wait), so the
  // time before this frame's share is when the script ran dry.
  if (!script_done_us_ && session_.script_exhausted()) script_done_us_ = now_us_;
  StopSignals::check(session_.frames());
  // A present ends a frame of frame_time; retrace frames come from polling,
  // which has moved the time on already.
  if (kind == pc::FrameKind::Present)
    now_us_ += frame_clock_.next_frame_us(session_.scripted_frame_time().value_or(frame_clock_.time()));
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
