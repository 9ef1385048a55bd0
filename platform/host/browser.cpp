#include "platform/host/browser.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/browser_keys.h"
#include "platform/host/console_mirror.h"
#include "platform/host/frame_time.h"
#include "platform/host/screen_pixels.h"
#include "platform/host/screenshot.h"
#include "platform/host/sdl_window.h"
#include "platform/pc.h"

// The page's side (web/torus_page.js installs Module.torusPage).
// clang-format off
EM_JS(int, torus_page_ready, (), {
  return (typeof Module.torusPage === "object" && Module.torusPage !== null) ? 1 : 0;
});
EM_JS(int, torus_take_event, (int32_t* fields, char* code, int code_size), {
  const event = Module.torusPage.takeEvent();
  if (!event) return 0;
  HEAP32[(fields >> 2) + 0] = event.kind;
  HEAP32[(fields >> 2) + 1] = event.a | 0;
  HEAP32[(fields >> 2) + 2] = event.b | 0;
  stringToUTF8(event.code || "", code, code_size);
  return 1;
});
EM_JS(void, torus_show, (const uint8_t* rgba, int width, int height), {
  Module.torusPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_ASYNC_JS(void, torus_wait, (int how, double ms), {
  await Module.torusPage.wait(how, ms);
});
EM_JS(void, torus_frame_done, (), { Module.torusPage.frameDone(); });
EM_JS(int, torus_page_steps, (), { return Module.torusPage.stepping ? 1 : 0; });
EM_JS(void, torus_tone, (double hz), { Module.torusPage.tone(hz); });
EM_JS(void, torus_beep, (), { Module.torusPage.beep(); });
EM_JS(void, torus_paused, (int paused), { Module.torusPage.paused(paused !== 0); });
EM_JS(void, torus_offer_file, (const char* path, const char* name), {
  Module.torusPage.offerFile(UTF8ToString(path), UTF8ToString(name));
});
// clang-format on

namespace pchost {

namespace {

constexpr uint64_t kShowEveryUs = 16000;   // unpaced: about once a display refresh
constexpr uint64_t kYieldEveryUs = 16000;  // the page stays responsive between frames

// torus_wait's ways of waiting.
constexpr int kWaitAnimationFrame = 0;
constexpr int kWaitYield = 1;
constexpr int kWaitMilliseconds = 2;

// Event kinds of the page's queue.
constexpr int kEventKey = 1;      // a: modifier bits, code: KeyboardEvent.code
constexpr int kEventMotion = 2;   // a, b: motion counts
constexpr int kEventButtons = 3;  // a: mask
constexpr int kEventPause = 4;
constexpr int kEventScreenshot = 5;
constexpr int kEventStop = 6;

class BrowserHost final : public RunnerHost {
 public:
  BrowserHost(Session& session, const RunOptions& options)
      : session_(session), options_(options), replaying_(options.replay), frame_clock_(options.frame_time) {}

  void attach(pc::PC& pc) override {
    pc_ = &pc;
    session_.attach(pc);
  }
  void finish() override {
    console_.finish();
    torus_tone(0.0);
    if (pc_ != nullptr) show();
  }

  // The emulated clock is the session's (see time_frame), so that a replay,
  // in the page or headless, reads the same clock.
  uint64_t now_us() override {
    tick();
    return clock_us_;
  }
  uint64_t run_time_us() override { return clock_us_; }
  void advance_us(uint64_t us) override { clock_us_ += us; }
  void frame(pc::Machine&, pc::FrameKind kind) override;
  void wait_for_input(pc::Machine&) override;
  void poll_input(pc::Machine&) override { tick(); }
  void speaker(double frequency_hz) override {
    tick();
    torus_tone(frequency_hz);
  }
  void beep() override { torus_beep(); }
  void console_out(uint8_t character) override { console_.put(character); }

 private:
  uint64_t elapsed_us() const { return static_cast<uint64_t>((emscripten_get_now() - start_ms_) * 1000.0); }
  void tick();
  void pace_present();
  void hold_back_to_clock();
  void wait_as_scripted();
  void time_frame(pc::FrameKind kind);
  void check_stop() const {
    if (stop_) throw pc::PowerOff{0};
  }
  void pump_events();
  // The page's keys and mouse reach the PC between frames (the session's
  // queue), as the script that replays them has them; not while paused or
  // replaying.
  bool takes_input() const { return pc_ != nullptr && !paused_ && !replaying_; }
  void feed_key(int modifier_bits, const char* code);
  void set_paused(bool paused);
  void show();
  void save_screenshot();

  Session& session_;
  const RunOptions& options_;
  // A replay: the script's input and frame times only, the page's input ignored.
  const bool replaying_;
  const bool stepping_ = torus_page_steps() != 0;  // the page holds each frame until it is let on
  pc::PC* pc_ = nullptr;
  ConsoleMirror console_{stdout};
  double start_ms_ = emscripten_get_now();
  pc::Screen screen_;
  std::vector<uint32_t> rgba_;
  uint64_t last_show_us_ = 0;
  uint64_t last_yield_us_ = 0;
  double next_slot_ms_ = 0.0;
  double scripted_next_ms_ = 0.0;  // a replay's frame-ms pace
  uint64_t clock_us_ = 0;
  FrameClock frame_clock_;            // a replay's frames
  bool stop_ = false;
  bool paused_ = false;
  int screenshots_ = 0;
};

void BrowserHost::frame(pc::Machine&, pc::FrameKind kind) {
  check_stop();
  pump_events();
  // Retrace frames are paced by the program itself (it polls for the
  // emulated retrace, which the clock brings): they are held back to real
  // time only, and wait for the page only when it steps frame by frame.
  if (kind == pc::FrameKind::Retrace) {
    show();
    if (stepping_) torus_wait(kWaitAnimationFrame, 0.0);
    hold_back_to_clock();
  } else {
    pace_present();
  }
  pump_events();
  time_frame(kind);
  torus_frame_done();
  session_.frame(kind, clock_us_);
}

// The clock moves on once a present: by the real time the frame took,
// which the saved session gets as its frame-ms, or in a replay by the
// script's frame time, as a headless run's does (1000/60 ms until a
// frame-ms event). Between presents only busy reads move it (advance_us).
void BrowserHost::time_frame(pc::FrameKind kind) {
  if (kind != pc::FrameKind::Present) return;
  if (replaying_) {
    clock_us_ += frame_clock_.next_frame_us(session_.scripted_frame_time().value_or(frame_clock_.time()));
    return;
  }
  clock_us_ += session_.present_ended(elapsed_us());
}

// A replay with frame-ms events (a saved session) plays at its pace where
// the display is quicker: each frame is shown for the time the script
// gives it. A frame late by more than that is not made up for.
void BrowserHost::wait_as_scripted() {
  const std::optional<FrameTime>& time = session_.scripted_frame_time();
  if (!time) return;
  const double period_ms =
      static_cast<double>(time->numerator_us) / static_cast<double>(time->denominator) / 1000.0;
  const double now_ms = emscripten_get_now();
  if (scripted_next_ms_ < now_ms - period_ms) scripted_next_ms_ = now_ms - period_ms;
  scripted_next_ms_ += period_ms;
  if (scripted_next_ms_ > now_ms) torus_wait(kWaitMilliseconds, scripted_next_ms_ - now_ms);
}

// A retrace comes in the clock's own time: never ahead of real time.
void BrowserHost::hold_back_to_clock() {
  const uint64_t now = elapsed_us();
  if (clock_us_ <= now) return;
  torus_wait(kWaitMilliseconds, static_cast<double>(clock_us_ - now) / 1000.0);
  last_yield_us_ = elapsed_us();
}

// Input that came while the program waits is its at once; a replay gives
// it the next scripted events, and once they are all given only Stop
// (or pause, a screenshot) still comes.
void BrowserHost::wait_for_input(pc::Machine&) {
  check_stop();
  if (session_.apply_next_group() || session_.deliver_queued_now()) return;
  show();
  torus_wait(kWaitAnimationFrame, 0.0);
  last_yield_us_ = elapsed_us();
  pump_events();
  session_.deliver_queued_now();
}

// A present: shown, then the wait its pacing asks for.
void BrowserHost::pace_present() {
  switch (options_.pacing) {
    case Pacing::Display:
      show();
      torus_wait(kWaitAnimationFrame, 0.0);
      if (replaying_) wait_as_scripted();
      last_yield_us_ = elapsed_us();
      break;
    case Pacing::None:
      if (elapsed_us() - last_show_us_ >= kShowEveryUs) {
        show();
        torus_wait(kWaitYield, 0.0);
        last_yield_us_ = elapsed_us();
      }
      break;
    case Pacing::Fixed: {
      show();
      const double period_ms = 1000.0 / options_.pace_hz;
      const double now_ms = emscripten_get_now();
      // A slot missed by more than a period is not made up for.
      if (next_slot_ms_ < now_ms - period_ms) next_slot_ms_ = now_ms;
      next_slot_ms_ += period_ms;
      torus_wait(kWaitMilliseconds, next_slot_ms_ - now_ms);
      last_yield_us_ = elapsed_us();
      break;
    }
  }
}

// At every host call: input, pause, and a turn for the browser at least
// once a display refresh, however long the program goes without a frame.
void BrowserHost::tick() {
  check_stop();
  pump_events();
  while (paused_) {
    show();
    torus_wait(kWaitAnimationFrame, 0.0);
    pump_events();
  }
  if (elapsed_us() - last_yield_us_ >= kYieldEveryUs) {
    show();
    torus_wait(kWaitYield, 0.0);
    last_yield_us_ = elapsed_us();
    pump_events();
  }
}

void BrowserHost::pump_events() {
  std::array<int32_t, 3> fields{};
  std::array<char, 32> code{};
  while (torus_take_event(fields.data(), code.data(), static_cast<int>(code.size())) != 0) {
    switch (fields[0]) {
      case kEventKey:
        if (takes_input()) feed_key(fields[1], code.data());
        break;
      case kEventMotion:
        if (takes_input()) {
          ScriptEvent move;
          move.type = ScriptEvent::Type::Move;
          move.dx = fields[1];
          move.dy = fields[2];
          session_.queue_input(move);
        }
        break;
      case kEventButtons:
        if (takes_input()) {
          ScriptEvent change;
          change.type = ScriptEvent::Type::Buttons;
          change.buttons = static_cast<uint32_t>(fields[1]) & 3u;
          session_.queue_input(change);
        }
        break;
      case kEventPause:
        set_paused(!paused_);
        break;
      case kEventScreenshot:
        save_screenshot();
        break;
      case kEventStop:
        stop_ = true;
        break;
      default:
        break;
    }
  }
  check_stop();
}

void BrowserHost::feed_key(int modifier_bits, const char* code) {
  const auto physical = pc_key_for_code(code);
  if (!physical) return;
  const BrowserModifiers modifiers{.shift = (modifier_bits & 1) != 0,
                                   .ctrl = (modifier_bits & 2) != 0,
                                   .alt = (modifier_bits & 4) != 0,
                                   .caps_lock = (modifier_bits & 8) != 0,
                                   .num_lock = (modifier_bits & 16) != 0};
  const auto stroke = bios_keystroke(*physical, key_state_of(modifiers));
  if (!stroke) return;
  ScriptEvent press;
  press.type = ScriptEvent::Type::Key;
  press.key = *stroke;
  session_.queue_input(press);
}

void BrowserHost::set_paused(bool paused) {
  paused_ = paused;
  if (paused) torus_tone(0.0);
  torus_paused(paused ? 1 : 0);
}

// The screen through the DAC as RGBA bytes, one copy into the canvas.
void BrowserHost::show() {
  last_show_us_ = elapsed_us();
  if (pc_ == nullptr) return;
  pc_->render(screen_, cursor_lit_at(last_show_us_));
  if (!screen_pixels(screen_, PixelLayout::RgbaBytes, rgba_)) return;
  torus_show(reinterpret_cast<const uint8_t*>(rgba_.data()), screen_.width, screen_.height);
}

// As the window's Ctrl+F5: the indexed screenshot, offered as a download.
void BrowserHost::save_screenshot() {
  if (pc_ == nullptr) return;
  pc::Screen screen;
  pc_->render(screen, false);
  char name[96];
  std::snprintf(name, sizeof name, "%s-%04d.png", options_.title.c_str(), ++screenshots_);
  const std::string path = std::string("/tmp/") + name;
  std::string error;
  if (write_indexed_png(path, screen, error)) {
    torus_offer_file(path.c_str(), name);
    std::remove(path.c_str());
  } else {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
  }
}

}  // namespace

std::unique_ptr<RunnerHost> make_window_host(Session& session, const RunOptions& options) {
  if (torus_page_ready() == 0)
    throw WindowUnavailable("no page to draw in (run headless: torus_run PROGRAM --headless)");
  return std::make_unique<BrowserHost>(session, options);
}

}  // namespace pchost
