#include "platform/host/session.h"

#include <cstdio>
#include <filesystem>

#include "platform/host/screenshot.h"
#include "platform/host/stop_signals.h"

namespace pchost {

Session::Session(const RunOptions& options) : options_(options) {}

void Session::start(uint64_t) {
  if (!options_.record_path.empty()) {
    std::string error;
    if (!recording_.open(options_.record_path, error)) {
      std::fprintf(stderr, "recording: %s; the machine is not switched on\n", error.c_str());
      throw pc::PowerOff{kExitOutputLost};
    }
  }
  apply_through(0);
}

void Session::frame(pc::FrameKind, uint64_t time_us) {
  const auto now = std::chrono::steady_clock::now();
  if (!first_frame_) first_frame_ = now;
  last_frame_ = now;
  const uint64_t n = ++frame_count_;
  const bool shot = options_.shots.contains(n);
  if (pc_ != nullptr && (shot || recording_.is_open() || by_hand_.is_open())) {
    pc_->render(screen_, false);
    if (shot) write_shot(n, screen_);
    if (recording_.is_open()) recording_.add(screen_, time_us);
    if (by_hand_.is_open()) by_hand_.add(screen_, time_us);
    if (by_hand_.failed()) close(by_hand_, time_us);  // the program goes on without it
    if (recording_.failed()) {
      // The run was asked for its recording: without it it ends.
      close(recording_, time_us);
      std::fprintf(stderr, "recording stopped at frame %llu; the machine is switched off\n",
                   static_cast<unsigned long long>(n));
      throw pc::PowerOff{kExitOutputLost};
    }
  }
  if (options_.frames && n >= *options_.frames) throw pc::PowerOff{0};
  apply_through(n);
}

bool Session::finish(uint64_t time_us) {
  close(by_hand_, time_us);
  return close(recording_, time_us);
}

void Session::start_recording(const std::string& path, uint64_t time_us) {
  if (by_hand_.is_open()) return;
  std::string error;
  if (!by_hand_.open(path, error)) {
    std::fprintf(stderr, "recording: %s\n", error.c_str());
    return;
  }
  std::fprintf(stderr, "recording into %s (Ctrl+F7 stops)\n", path.c_str());
  if (pc_ != nullptr && pc_->mode_was_set()) {  // the picture as it is now is the first frame
    pc_->render(screen_, false);
    by_hand_.add(screen_, time_us);
  }
}

void Session::stop_recording(uint64_t time_us) {
  close(by_hand_, time_us);
}

bool Session::close(GifRecording& recording, uint64_t time_us) {
  if (!recording.is_open()) return true;
  std::string error;
  if (!recording.finish(time_us, error)) {
    std::fprintf(stderr, "recording: %s\n", error.c_str());
    return false;
  }
  if (recording.frames_written() == 0) {
    // Stopped before its first frame: nothing to keep, and nothing lost.
    std::fprintf(stderr, "recording: %s: no frame was recorded, so no file was made\n",
                 recording.path().c_str());
    return true;
  }
  std::fprintf(stderr, "recording: %s (%llu frames)\n", recording.path().c_str(),
               static_cast<unsigned long long>(recording.frames_written()));
  return true;
}

bool Session::apply_next_group() {
  if (script_exhausted()) return false;
  apply_through(options_.script[next_].frame);
  return true;
}

void Session::apply_through(uint64_t frame) {
  const Script& script = options_.script;
  while (next_ < script.size() && script[next_].frame <= frame) apply(script[next_++]);
}

void Session::apply(const ScriptEvent& event) {
  if (pc_ == nullptr) return;
  switch (event.type) {
    case ScriptEvent::Type::Key: {
      uint32_t dropped = 0;
      for (uint32_t i = 0; i < event.repeat; ++i)
        if (!pc_->push_key(event.key.scan, event.key.character)) ++dropped;
      if (dropped > 0)
        std::fprintf(stderr, "warning: keyboard buffer full: %u keystroke(s) of script line %d dropped\n",
                     dropped, event.line);
      break;
    }
    case ScriptEvent::Type::Move:
      pc_->add_mouse_motion(event.dx, event.dy);
      break;
    case ScriptEvent::Type::Buttons:
      pc_->set_mouse_buttons(event.buttons);
      break;
  }
}

void Session::write_shot(uint64_t frame, const pc::Screen& screen) {
  if (!out_dir_ready_) {
    std::error_code ec;
    std::filesystem::create_directories(options_.out_dir, ec);
    out_dir_ready_ = true;
  }
  std::string error;
  if (!write_indexed_png(shot_path(options_.out_dir, frame), screen, error)) {
    // The run was asked for its pictures: without them it ends.
    std::fprintf(stderr, "screenshot of frame %llu: %s; the machine is switched off\n",
                 static_cast<unsigned long long>(frame), error.c_str());
    throw pc::PowerOff{kExitOutputLost};
  }
}

std::string Session::bench_line() const {
  double seconds = 0.0;
  if (first_frame_ && last_frame_)
    seconds = std::chrono::duration<double>(*last_frame_ - *first_frame_).count();
  const double fps =
      (frame_count_ > 1 && seconds > 0.0) ? static_cast<double>(frame_count_ - 1) / seconds : 0.0;
  char line[128];
  std::snprintf(line, sizeof line, "frames=%llu seconds=%.3f fps=%.1f",
                static_cast<unsigned long long>(frame_count_), seconds, fps);
  return line;
}

}  // namespace pchost
