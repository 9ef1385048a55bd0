/*
 * Drives one run of the emulated PC frame by frame: feeds it script events and live input, and
 * writes the outputs the run asked for (recording, screenshots, saved script). start opens the
 * outputs and applies the events of frame 0, frame then does each frame's capture and input, and
 * finish closes what is open. Script events and queued live input both go through apply, which
 * hands them to the machine and notes them in the saved script. The frame counter and the number
 * of the last wait decide under which frame an event is saved. Losing a requested output ends the
 * run by throwing pc::PowerOff.
 */
#include "platform/host/session.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/host/screenshot.h"
#include "platform/host/stop_signals.h"

namespace pchost {

Session::Session(const RunOptions& options) : options_(options) {}

void Session::start(uint64_t) {
  // Outputs are opened before any event is applied, so a path that can't be written stops the run
  // before the machine has received input.
  if (!options_.record_path.empty()) {
    std::string error;
    if (!recording_.open(options_.record_path, error)) {
      std::fprintf(stderr, "recording: %s; the machine is not switched on\n", error.c_str());
      throw pc::PowerOff{kExitOutputLost};
    }
  }
  if (saving()) start_saving();
  apply_through(0, 0);
  if (saving()) write_saved();
}

namespace {

// Returns an empty string when the time can't be broken down into UTC fields.
std::string date_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[64] = "";
  if (::gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

// The header goes into saved_ first, ahead of any event; the lines reach the file only when
// write_saved takes them.
void Session::start_saving() {
  std::string error;
  if (!saved_file_.open(options_.save_script_path, error)) {
    std::fprintf(stderr, "--save-script: %s; the machine is not switched on\n", error.c_str());
    throw pc::PowerOff{kExitOutputLost};
  }
  SessionHeader header;
  header.program = options_.title;
  if (options_.no_mouse) header.options.push_back("--no-mouse");
  if (options_.no_fpu) header.options.push_back("--no-fpu");
  if (options_.memory_bytes) header.options.push_back("--memory " + std::to_string(*options_.memory_bytes));
  if (!options_.texture_file.empty()) header.options.push_back("--texture " + options_.texture_file);
  if (options_.reads_texture) {
    header.texture = options_.texture_file.empty() ? "TEXTURE.BMP" : options_.texture_file;
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(header.texture, ec);
    // A size that can't be read is left unset, and saving goes on without it.
    if (!ec) header.texture_bytes = bytes;
  }
  header.saved_at = date_now();
  saved_.header(header);
  // A headless run's own frame time replays as a frame-ms event before the
  // first frame; a window's frames are timed as they run.
  if (options_.headless) saved_.frame_time(0, options_.frame_time);
}

void Session::write_saved() {
  std::string error;
  if (!write_saved(error)) {
    std::fprintf(stderr, "--save-script: %s; the machine is switched off\n", error.c_str());
    throw pc::PowerOff{kExitOutputLost};
  }
}

// Takes the pending lines out of saved_ and writes them. With no file open, or nothing pending, it
// succeeds. A failed write closes the file, so later calls return true at once and the same loss
// isn't reported again by finish.
bool Session::write_saved(std::string& error) {
  if (!saved_file_.is_open()) return true;
  const std::string lines = saved_.take();
  if (lines.empty() || saved_file_.write(lines, error)) return true;
  saved_file_.close();
  return false;
}

void Session::frame_took(uint64_t us) {
  if (saving()) saved_.frame_time(frame_count_, FrameTime{us, 1});
}

uint64_t Session::present_ended(uint64_t now_us) {
  // At least 1 us, so two presents within the same microsecond don't give a frame of zero length.
  // Ends at 1000 and 17667 give 16667. now_us must not run backwards: the difference is unsigned
  // and would wrap.
  const uint64_t took = std::max<uint64_t>(now_us - last_present_end_us_, 1);
  last_present_end_us_ = now_us;
  frame_took(took);
  return took;
}

// Only neighbouring moves are merged: (3,0) then (2,-1) becomes (5,-1), but a button event between
// them keeps all three apart, so the click still happens between the two motions.
void Session::queue_input(const ScriptEvent& event) {
  // Motion adds up until the frame ends, as the mouse driver would add it.
  if (event.type == ScriptEvent::Type::Move && !queued_.empty() &&
      queued_.back().type == ScriptEvent::Type::Move) {
    // Added as unsigned because signed overflow is undefined; a sum that is too large wraps
    // instead.
    queued_.back().dx =
        static_cast<int32_t>(static_cast<uint32_t>(queued_.back().dx) + static_cast<uint32_t>(event.dx));
    queued_.back().dy =
        static_cast<int32_t>(static_cast<uint32_t>(queued_.back().dy) + static_cast<uint32_t>(event.dy));
    return;
  }
  queued_.push_back(event);
}

// For a program that waits for input between frames. With 5 frames counted, the events are saved
// under frame 6, the next to come, and wait_frame_ remembers that 6 is taken. Returns false when
// there was nothing to deliver.
bool Session::deliver_queued_now() {
  if (queued_.empty()) return false;
  wait_frame_ = frame_count_ + 1;
  for (const ScriptEvent& event : queued_) apply(event, wait_frame_);
  queued_.clear();
  if (saving()) write_saved();
  return true;
}

void Session::frame(pc::FrameKind, uint64_t time_us) {
  const auto now = std::chrono::steady_clock::now();
  if (!first_frame_) first_frame_ = now;
  last_frame_ = now;
  const uint64_t n = ++frame_count_;
  const bool shot = options_.shots.contains(n);
  // The picture is rendered only when something will use it, and once for all its users.
  if (pc_ != nullptr && (shot || recording_.is_open() || by_hand_.is_open())) {
    pc_->render(screen_, false);
    if (shot) write_shot(n, screen_);
    if (recording_.is_open()) recording_.add(screen_, time_us);
    if (by_hand_.is_open()) by_hand_.add(screen_, time_us);
    // Handled before the requested recording, whose failure throws and would skip this.
    if (by_hand_.failed()) close(by_hand_, time_us);  // the program goes on without it
    if (recording_.failed()) {
      // The run was asked for its recording: without it it ends.
      close(recording_, time_us);
      std::fprintf(stderr, "recording stopped at frame %llu; the machine is switched off\n",
                   static_cast<unsigned long long>(n));
      throw pc::PowerOff{kExitOutputLost};
    }
  }
  // Checked after the capture and before the input: with a limit of 10, frame 10 is still
  // captured, but events due at frame 10 are neither applied nor saved.
  if (options_.frames && n >= *options_.frames) throw pc::PowerOff{0};
  apply_through(n, n);
  // Input a wait has already counted to this frame holds the frame's number
  // in the saved script: what came after it waits for the next frame.
  if (wait_frame_ != n) {
    for (const ScriptEvent& event : queued_) apply(event, n);
    queued_.clear();
  }
  if (saving()) write_saved();
}

// Returns false when the requested recording or the saved script could not be completed. A
// recording started by hand doesn't count towards the result.
bool Session::finish(uint64_t time_us) {
  close(by_hand_, time_us);
  bool whole = close(recording_, time_us);
  if (saved_file_.is_open()) {
    // Must come before write_saved, which takes the pending lines for the last time.
    saved_.ended(frame_count_);
    std::string error;
    if (!write_saved(error)) {
      std::fprintf(stderr, "--save-script: %s\n", error.c_str());
      whole = false;
    }
    saved_file_.close();
  }
  return whole;
}

// Does nothing while a hand-started recording is already open. Failing to open the file is only
// reported, and the run goes on.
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

// Lets a waiting program have the next scripted input early. If the next event is for frame 40 and
// 12 frames are counted, all events up to frame 40 are applied now and saved under frame 13. Frame
// 40 won't repeat them, since next_ has moved past them.
bool Session::apply_next_group() {
  if (script_exhausted()) return false;
  wait_frame_ = frame_count_ + 1;
  apply_through(options_.script[next_].frame, wait_frame_);
  if (saving()) write_saved();
  return true;
}

// Relies on the script being ordered by frame: the loop stops at the first later event, which
// would hold back any earlier one behind it. The frame limit and the frame saved under differ when
// a wait pulls events forward.
void Session::apply_through(uint64_t frame, uint64_t saved_at) {
  const Script& script = options_.script;
  while (next_ < script.size() && script[next_].frame <= frame) apply(script[next_++], saved_at);
}

// One event into the machine, and into the saved session at frame saved_at.
void Session::apply(const ScriptEvent& event, uint64_t saved_at) {
  // Comes before the check for a machine, so the scripted frame time is kept even without one.
  if (event.type == ScriptEvent::Type::FrameMs) {
    // A window's clock ignores it (it paces the window's frames instead) and
    // saves the real frame times.
    scripted_frame_time_ = event.frame_time;
    if (options_.headless && saving()) saved_.add(saved_at, event);
    return;
  }
  // Without a machine the event is dropped, and not saved either, so the saved script holds only
  // input that was passed on.
  if (pc_ == nullptr) return;
  if (saving()) saved_.add(saved_at, event);
  switch (event.type) {
    case ScriptEvent::Type::Key: {
      // Each repeat is tried even after a refusal: 20 repeats with room for 15 count 5 dropped.
      // The warning needs a script line number above 0.
      uint32_t dropped = 0;
      for (uint32_t i = 0; i < event.repeat; ++i)
        if (!pc_->push_key(event.key.scan, event.key.character)) ++dropped;
      if (dropped > 0 && event.line > 0)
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
    // Already returned above; listed so the switch covers this type too.
    case ScriptEvent::Type::FrameMs:
      break;
  }
}

void Session::write_shot(uint64_t frame, const pc::Screen& screen) {
  if (!out_dir_ready_) {
    // Tried once per session. An error here is ignored because the PNG write below then fails and
    // reports it.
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
  // Frames are counted, but the time runs between them: 61 frames over 2.0 seconds are 60
  // intervals, so 30.0 fps. With fewer than two frames, or no time passed, the rate is 0.0 and
  // nothing is divided by zero.
  const double fps =
      (frame_count_ > 1 && seconds > 0.0) ? static_cast<double>(frame_count_ - 1) / seconds : 0.0;
  char line[128];
  std::snprintf(line, sizeof line, "frames=%llu seconds=%.3f fps=%.1f",
                static_cast<unsigned long long>(frame_count_), seconds, fps);
  return line;
}

}  // namespace pchost
