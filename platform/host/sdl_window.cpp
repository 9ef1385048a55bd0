#include "platform/host/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/console_mirror.h"
#include "platform/host/runner.h"
#include "platform/host/screen_pixels.h"
#include "platform/host/screenshot.h"
#include "platform/host/sdl_audio.h"
#include "platform/host/sdl_keys.h"
#include "platform/host/stop_signals.h"
#include "platform/pc.h"

namespace pchost {

namespace {

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr uint64_t kPresentEveryUs = 16000;  // unpaced: the picture at host calls
constexpr uint64_t kIdlePresentUs = 50000;   // paced: no frame for this long, tick presents
constexpr uint64_t kPumpEveryUs = 1000;
constexpr int kDefaultRefreshHz = 60;
constexpr int kVsyncProbeFrames = 30;        // intervals timed before vsync is trusted to pace
// A program that polls a status port (the retrace bit) between frames,
// paced: after this many reads, a short sleep every so many, well inside
// the 635 us a retrace lasts.
constexpr uint64_t kPollsBeforeYield = 1000;
constexpr uint64_t kPollsPerYield = 100;
constexpr auto kPollYield = std::chrono::microseconds(100);

// SDL falls back to its invisible drivers when no other works: a window
// there would never be seen, and a program waiting for a key would wait for
// ever. They are fine when asked for by name (tests do).
bool shows_anything(const char* driver) {
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::string(asked).find(name) != std::string::npos;
}

// An interval of one or more whole refreshes, give or take a millisecond.
bool on_refresh_grid(std::chrono::steady_clock::duration interval, std::chrono::microseconds refresh) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(interval).count();
  const auto period = refresh.count();
  const auto whole = (us + period / 2) / period;
  const auto off = us - whole * period;
  return whole >= 1 && off > -1000 && off < 1000;
}

// True when the renderer draws through OpenGL that a CPU rasterises (Mesa's
// llvmpipe, softpipe or swrast, as under Xvfb): its threads cost far more
// per frame than copying the picture into the window's own surface.
bool draws_by_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::string(info.name).rfind("opengl", 0) != 0 || SDL_GL_GetCurrentContext() == nullptr)
    return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string rasteriser = reinterpret_cast<const char*>(name);
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (rasteriser.find(software) != std::string::npos) return true;
  return false;
}

// The window's renderer: the first SDL offers, unless that is OpenGL done
// in software and nobody asked for a driver; then SDL's software renderer
// into the window's surface, itself kept off OpenGL.
SDL_Renderer* create_renderer(SDL_Window* window, Uint32 vsync) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, vsync);
  if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
      draws_by_software_gl(renderer)) {
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, vsync);
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync);
  return renderer;
}

class SdlWindowHost final : public RunnerHost {
 public:
  SdlWindowHost(Session& session, const RunOptions& options);
  ~SdlWindowHost() override;
  SdlWindowHost(const SdlWindowHost&) = delete;
  SdlWindowHost& operator=(const SdlWindowHost&) = delete;

  void attach(pc::PC& pc) override {
    pc_ = &pc;
    session_.attach(pc);
  }
  void finish() override { console_.finish(); }
  // Saving a session, the emulated clock is the session's (see time_frame);
  // else it is the real time since start.
  uint64_t run_time_us() override { return session_clock_ ? clock_us_ : elapsed_us(); }

  uint64_t now_us() override {
    tick();
    return run_time_us();
  }
  void advance_us(uint64_t us) override {
    yield_while_polling();
    if (session_clock_) clock_us_ += us;
  }
  // The hint is in real time; a session clock moves by the polls instead.
  void steady_until_us(uint64_t until_us) override {
    if (!session_clock_) sleep_while_polling(until_us);
  }
  void frame(pc::Machine&, pc::FrameKind kind) override {
    polls_ = 0;
    open_window();
    tick();
    if (options_.pacing != Pacing::None) present_paced(kind);
    if (session_clock_) time_frame(kind);
    last_frame_was_retrace_ = kind == pc::FrameKind::Retrace;
    last_frame_clock_us_ = clock_us_;
    session_.frame(kind, run_time_us());
  }
  void wait_for_input(pc::Machine&) override;
  void poll_input(pc::Machine&) override { tick(); }
  void speaker(double frequency_hz) override {
    tick();
    if (audio_) audio_->tone(frequency_hz);
  }
  void beep() override {
    tick();
    if (audio_) audio_->beep();
  }
  void console_out(uint8_t character) override { console_.put(character); }

 private:
  uint64_t elapsed_us() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count());
  }
  void open_window();
  void tick();
  void check_quit();
  void pump_events();
  void handle(const SDL_Event& event);
  bool handle_host_key(const SDL_KeyboardEvent& key);
  void feed_key(const SDL_KeyboardEvent& key);
  void set_captured(bool captured);
  void set_paused(bool paused);
  void update_title();
  void present();
  bool present_if_changed();
  void show_rendered();
  void present_paced(pc::FrameKind kind);
  void pace_as_scripted(FrameTime time);
  void time_frame(pc::FrameKind kind);
  void yield_while_polling();
  void sleep_while_polling(uint64_t until_us);
  void wait_for_refresh();
  bool screen_changed();
  std::string capture_path(const char* extension) const;
  void save_capture();
  void toggle_recording();

  // Ctrl+C, SIGTERM and a hang-up end the program as closing the window
  // does, so that a recording is finished: noted from the first moment, as
  // SDL and the PC start up, until the window has gone.
  StopHandlers stop_handlers_;
  Session& session_;
  const RunOptions& options_;
  pc::PC* pc_ = nullptr;
  ConsoleMirror console_{stdout};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // Saving a session: the emulated clock moves on at each present by the
  // real time the frame took, and by what busy reads add, as a headless
  // run's does; retraces follow it. So a replay reads the same clock.
  bool session_clock_ = false;
  uint64_t clock_us_ = 0;
  uint64_t last_frame_clock_us_ = 0;  // the session's clock at the last frame
  bool last_frame_was_retrace_ = false;
  std::chrono::steady_clock::time_point scripted_next_{};  // a script's frame-ms pace
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  std::unique_ptr<SdlAudio> audio_;
  pc::Screen screen_;
  uint64_t last_present_us_ = 0;
  uint64_t last_pump_us_ = 0;
  uint64_t last_frame_us_ = 0;  // paced: the last frame's time
  uint64_t polls_ = 0;          // busy reads (advance_us) since the last frame
  // Pacing: the time between refreshes, when the next one is due, and
  // whether the renderer's present waits for it (probed on the first frames).
  uint64_t refresh_us_ = 1000000 / kDefaultRefreshHz;
  std::chrono::steady_clock::time_point next_refresh_{};
  bool vsync_requested_ = false;
  bool vsync_paces_ = false;
  int probe_samples_ = 0;  // intervals between back-to-back presents
  bool probe_chained_ = false;
  int probe_hits_ = 0;  // of them, whole refreshes apart
  std::chrono::steady_clock::time_point previous_present_end_{};
  std::vector<uint8_t> shown_pixels_;  // what the window shows, to skip unchanged frames
  std::array<pc::Rgb, 256> shown_palette_{};
  // The mark of the picture in screen_ and of the one the window shows:
  // while the PC's mark stays the shown one, nothing need be rendered.
  std::optional<pc::PictureMark> rendered_mark_, shown_mark_;
  std::filesystem::path capture_dir_;
  bool presented_once_ = false;
  bool quit_ = false;
  bool captured_ = false;
  bool paused_ = false;
  bool fullscreen_ = false;
  unsigned buttons_ = 0;
};

SdlWindowHost::SdlWindowHost(Session& session, const RunOptions& options)
    : session_(session), options_(options), session_clock_(!options.save_script_path.empty()) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  vsync_requested_ = options.pacing == Pacing::Display;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync_requested_ ? "1" : "0");
  std::error_code ec;
  capture_dir_ = options.capture_dir.empty() ? std::filesystem::current_path(ec) / "capture"
                                             : std::filesystem::absolute(options.capture_dir, ec);
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Without a runtime directory there is no Wayland display to reach, and
  // trying one only prints a line about the directory.
  const char* runtime_dir = SDL_getenv("XDG_RUNTIME_DIR");
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
      (runtime_dir == nullptr || *runtime_dir == '\0'))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw WindowUnavailable(std::string("cannot open a window: ") + SDL_GetError() +
                            " (no display? run headless: torus_run PROGRAM --headless)");
  if (!shows_anything(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    const std::string program = options.title.rfind("torus_", 0) == 0 ? options.title : "PROGRAM";
    throw WindowUnavailable("no display: use --headless (torus_run " + program + " --headless)");
  }

  audio_ = std::make_unique<SdlAudio>();

}

// The window opens when the program first shows something (a mode set, a
// frame) or waits for a key, so that a program ending on the start-up text
// screen ("A mouse is required") never flashes one.
void SdlWindowHost::open_window() {
  if (window_ != nullptr) return;
  // The largest whole multiple of 640 x 480 that fits the display with
  // room for the window frame.
  constexpr int kFrameRoom = 64;
  int scale = options_.scale;
  SDL_Rect usable;
  if (scale <= 0) {
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      while (kLogicalWidth * (scale + 1) + kFrameRoom <= usable.w &&
             kLogicalHeight * (scale + 1) + kFrameRoom <= usable.h)
        ++scale;
  }
  fullscreen_ = options_.fullscreen;
  window_ = SDL_CreateWindow(
      options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalWidth * scale,
      kLogicalHeight * scale,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  const Uint32 vsync = vsync_requested_ ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (window_ != nullptr) renderer_ = create_renderer(window_, vsync);
  if (renderer_ == nullptr) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    throw pc::PowerOff{kExitNoWindow};
  }
  SDL_SetWindowMinimumSize(window_, kLogicalWidth / 2, kLogicalHeight / 2);
  update_title();
  presented_once_ = false;

  int hz = kDefaultRefreshHz;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  if (options_.pacing == Pacing::Fixed)
    refresh_us_ = static_cast<uint64_t>(1e6 / options_.pace_hz);
  else
    refresh_us_ = static_cast<uint64_t>(1000000 / hz);
  SDL_RendererInfo info;
  vsync_paces_ = false;
  if (!(vsync_requested_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_PRESENTVSYNC)))
    vsync_requested_ = false;  // no vsync to probe: the timer paces
  probe_samples_ = 0;
  probe_chained_ = false;
  probe_hits_ = 0;
  next_refresh_ = std::chrono::steady_clock::now();
}

SdlWindowHost::~SdlWindowHost() {
  audio_.reset();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlWindowHost::check_quit() {
  if (stop_signal_received() != 0) quit_ = true;
  if (quit_) throw pc::PowerOff{0};
}

// At every host call: events about once a millisecond, the picture about
// once per display refresh; while paused, nothing else runs.
void SdlWindowHost::tick() {
  check_quit();
  uint64_t now = elapsed_us();
  if (now - last_pump_us_ >= kPumpEveryUs || last_pump_us_ == 0) pump_events();
  while (paused_ && window_ != nullptr) {
    SDL_WaitEventTimeout(nullptr, 50);
    pump_events();
    if (presented_once_)
      present_if_changed();
    else
      present();
  }
  if (window_ == nullptr) {
    if (pc_ == nullptr || !pc_->mode_was_set()) return;
    open_window();
  }
  now = elapsed_us();
  // Paced, frames present themselves; between them (a key prompt, a program
  // that stopped presenting) the picture still follows the screen.
  // Saving a session, retraces come in the session's clock, which only
  // polling moves on: a slow host must not spend it on idle presents.
  const bool frames_present =
      options_.pacing != Pacing::None &&
      (now - last_frame_us_ < kIdlePresentUs ||
       (session_clock_ && last_frame_was_retrace_ && clock_us_ - last_frame_clock_us_ < kIdlePresentUs));
  if (!presented_once_)
    present();
  else if (!frames_present && now - last_present_us_ >= kPresentEveryUs)
    present_if_changed();
}

// A paced frame: the picture goes to the window when it changed, then the
// program waits for the display's next refresh. Retrace frames are paced by
// the program itself (it waits for the emulated retrace in real time).
void SdlWindowHost::present_paced(pc::FrameKind kind) {
  if (window_ == nullptr) return;
  last_frame_us_ = elapsed_us();
  bool changed = true;
  if (!presented_once_)
    present();
  else
    changed = present_if_changed();
  if (kind == pc::FrameKind::Retrace) return;
  if (const std::optional<FrameTime>& scripted = session_.scripted_frame_time()) {
    pace_as_scripted(*scripted);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto refresh = std::chrono::microseconds(refresh_us_);
  const Clock::time_point now = Clock::now();
  if (changed && vsync_requested_ && probe_samples_ < kVsyncProbeFrames) {
    // Presents that wait for vsync end on the display's refreshes, so
    // back-to-back ones end whole refreshes apart; a driver that does not
    // pace (Xvfb, many remote displays) returns whenever the drawing is done.
    if (probe_chained_) {
      if (on_refresh_grid(now - previous_present_end_, refresh)) ++probe_hits_;
      if (++probe_samples_ == kVsyncProbeFrames) vsync_paces_ = probe_hits_ * 5 >= kVsyncProbeFrames * 4;
    }
    probe_chained_ = true;
    previous_present_end_ = next_refresh_ = now;
    return;
  }
  probe_chained_ = false;
  if (changed && vsync_paces_) {
    // The present has waited for the refresh. The guard only holds back a
    // driver that stopped pacing (the window moved to another display).
    const Clock::time_point guard = previous_present_end_ + refresh * 9 / 10;
    if (guard > now) std::this_thread::sleep_until(guard);
    previous_present_end_ = next_refresh_ = Clock::now();
    return;
  }
  wait_for_refresh();
}

// A script with frame-ms events (a saved session) plays at its pace: each
// frame is shown for the time the script gives it.
void SdlWindowHost::pace_as_scripted(FrameTime time) {
  const auto now = std::chrono::steady_clock::now();
  scripted_next_ += std::chrono::microseconds(time.numerator_us / time.denominator);
  if (scripted_next_ <= now) {
    scripted_next_ = now;
    return;
  }
  std::this_thread::sleep_until(scripted_next_);
}

// Saving a session: a present moves the clock on by the real time since the
// last one, which the saved script gets as its frame-ms; a retrace comes in
// the clock's own time, held back so that it is never ahead of real time.
void SdlWindowHost::time_frame(pc::FrameKind kind) {
  const uint64_t now = elapsed_us();
  if (kind == pc::FrameKind::Retrace) {
    if (clock_us_ > now) std::this_thread::sleep_for(std::chrono::microseconds(clock_us_ - now));
    return;
  }
  clock_us_ += session_.present_ended(now);
}

// A program busy-polling the display's status (torus_wire waiting for the
// retrace) would keep a core busy; paced, it is let to sleep in between.
void SdlWindowHost::yield_while_polling() {
  if (options_.pacing == Pacing::None) return;
  if (++polls_ > kPollsBeforeYield && polls_ % kPollsPerYield == 0) std::this_thread::sleep_for(kPollYield);
}

// Past the same count of reads, a status that cannot change before
// until_us (the retrace bit until its next edge) is not polled on: the
// program sleeps until then, which keeps torus_wire's waits off the core.
void SdlWindowHost::sleep_while_polling(uint64_t until_us) {
  if (options_.pacing == Pacing::None || polls_ <= kPollsBeforeYield) return;
  if (until_us > elapsed_us()) std::this_thread::sleep_until(start_ + std::chrono::microseconds(until_us));
}

// Sleeps until the next refresh is due; a program slower than the display
// starts the count again rather than rushing to catch up.
void SdlWindowHost::wait_for_refresh() {
  const auto now = std::chrono::steady_clock::now();
  next_refresh_ += std::chrono::microseconds(refresh_us_);
  if (next_refresh_ <= now) {
    next_refresh_ = now;
    return;
  }
  std::this_thread::sleep_until(next_refresh_);
}

// True when the screen differs from what the window shows; leaves the
// rendered screen in screen_ for show_rendered(). A PC whose picture mark
// is the shown one is not rendered at all.
bool SdlWindowHost::screen_changed() {
  const std::optional<pc::PictureMark> mark = pc_->picture_mark();
  if (mark && mark == shown_mark_) return false;
  rendered_mark_ = mark;
  pc_->render(screen_, cursor_lit_at(elapsed_us()));
  bool same = screen_.pixels == shown_pixels_;
  for (size_t i = 0; same && i < 256; ++i)
    same = screen_.palette[i].r == shown_palette_[i].r && screen_.palette[i].g == shown_palette_[i].g &&
           screen_.palette[i].b == shown_palette_[i].b;
  if (same) shown_mark_ = mark;
  return !same;
}

// Scripted input first, as a headless run takes it; else what the window
// has gathered, at once.
void SdlWindowHost::wait_for_input(pc::Machine&) {
  check_quit();
  open_window();
  if (session_.apply_next_group() || session_.deliver_queued_now()) return;
  SDL_WaitEventTimeout(nullptr, 10);
  pump_events();
  tick();
  session_.deliver_queued_now();
}

void SdlWindowHost::pump_events() {
  last_pump_us_ = std::max<uint64_t>(elapsed_us(), 1);
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  check_quit();
}

void SdlWindowHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) set_captured(false);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        presented_once_ = false;
      break;
    case SDL_KEYDOWN:
      if (!handle_host_key(event.key) && !paused_) feed_key(event.key);
      break;
    case SDL_MOUSEMOTION:
      if (pc_ != nullptr && !paused_) {
        ScriptEvent move;
        move.type = ScriptEvent::Type::Move;
        move.dx = event.motion.xrel;
        move.dy = event.motion.yrel;
        session_.queue_input(move);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      unsigned bit = 0;
      if (event.button.button == SDL_BUTTON_LEFT) bit = 1;
      if (event.button.button == SDL_BUTTON_RIGHT) bit = 2;
      if (event.button.button == SDL_BUTTON_MIDDLE && down) set_captured(false);
      if (bit != 0) {
        buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
        if (pc_ != nullptr) {
          ScriptEvent change;
          change.type = ScriptEvent::Type::Buttons;
          change.buttons = buttons_;
          session_.queue_input(change);
        }
      }
      break;
    }
    default:
      break;
  }
}

// The window's own keys; true when the key was one of them.
bool SdlWindowHost::handle_host_key(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  if (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
    if (key.repeat == 0 && window_ != nullptr) {
      fullscreen_ = !fullscreen_;
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      presented_once_ = false;
    }
    return true;
  }
  if (alt && code == SDL_SCANCODE_PAUSE) {
    if (key.repeat == 0) set_paused(!paused_);
    return true;
  }
  if (ctrl && code == SDL_SCANCODE_F5) {
    if (key.repeat == 0) save_capture();
    return true;
  }
  if (ctrl && code == SDL_SCANCODE_F7) {
    if (key.repeat == 0) toggle_recording();
    return true;
  }
  if (ctrl && code == SDL_SCANCODE_F10) {
    if (key.repeat == 0) set_captured(!captured_);
    return true;
  }
  if (ctrl && code == SDL_SCANCODE_F9) {
    quit_ = true;
    return true;
  }
  return code == SDL_SCANCODE_PAUSE;  // Pause alone would hang a real PC; ignore it
}

void SdlWindowHost::feed_key(const SDL_KeyboardEvent& key) {
  if (pc_ == nullptr) return;
  const auto physical = pc_key_at(key.keysym.scancode);
  if (!physical) return;
  const auto stroke = bios_keystroke(*physical, key_state_of_sdl_mod(key.keysym.mod));
  if (!stroke) return;
  ScriptEvent press;  // a full buffer beeps when it comes
  press.type = ScriptEvent::Type::Key;
  press.key = *stroke;
  session_.queue_input(press);
}

void SdlWindowHost::set_captured(bool captured) {
  if (captured == captured_) return;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  update_title();
}

void SdlWindowHost::set_paused(bool paused) {
  paused_ = paused;
  if (paused && audio_) audio_->tone(0.0);
  update_title();
}

void SdlWindowHost::update_title() {
  if (window_ == nullptr) return;
  std::string title = options_.title;
  if (paused_)
    title += " - paused: Alt+Pause resumes";
  else if (captured_)
    title += " - mouse captured: Ctrl+F10 or middle click releases";
  else
    title += " - Ctrl+F10 captures the mouse";
  SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowHost::present() {
  last_present_us_ = elapsed_us();
  presented_once_ = true;
  if (pc_ == nullptr || window_ == nullptr) return;
  rendered_mark_ = pc_->picture_mark();
  pc_->render(screen_, cursor_lit_at(last_present_us_));
  show_rendered();
}

// The picture goes to the window when it differs from what it shows; true
// when it went.
bool SdlWindowHost::present_if_changed() {
  last_present_us_ = elapsed_us();
  if (pc_ == nullptr || window_ == nullptr || !screen_changed()) return false;
  show_rendered();
  return true;
}

// screen_, as just rendered, to the window.
void SdlWindowHost::show_rendered() {
  const int w = screen_.width, h = screen_.height;
  if (w <= 0 || h <= 0) return;

  if (texture_ == nullptr || w != texture_width_ || h != texture_height_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // 0xFFRRGGBB words are as good without the alpha; in the window's own
    // format the software renderer copies rows instead of converting pixels.
    const Uint32 format = SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888
                                                                                      : SDL_PIXELFORMAT_ARGB8888;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    texture_width_ = w;
    texture_height_ = h;
    if (texture_ == nullptr) return;
    // Every pixel is opaque: copied, not blended.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  // Straight into the texture's pixels: the software renderer's are the
  // surface it blits from.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const bool converted = screen_pixels(screen_, PixelLayout::Argb8888, pixels, pitch);
  SDL_UnlockTexture(texture_);
  if (!converted) return;
  shown_pixels_.swap(screen_.pixels);  // screen_'s are rendered afresh, whole, every time
  shown_palette_ = screen_.palette;
  shown_mark_ = rendered_mark_;

  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Placement p = place_picture(out_w, out_h, w, h, options_.integer_scaling);
  const SDL_Rect dst{p.x, p.y, p.width, p.height};
  // Bars only where the picture leaves room.
  if (p.x != 0 || p.y != 0 || p.width != out_w || p.height != out_h) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

// The first free capture/PROGRAM-NNNN.EXT, as an absolute path; empty when
// the directory cannot be made or every number is taken.
std::string SdlWindowHost::capture_path(const char* extension) const {
  std::error_code ec;
  std::filesystem::create_directories(capture_dir_, ec);
  for (int n = 1; n < 100000; ++n) {
    char name[96];
    std::snprintf(name, sizeof name, "%s-%04d.%s", options_.title.c_str(), n, extension);
    const std::filesystem::path path = capture_dir_ / name;
    if (!std::filesystem::exists(path, ec)) return path.string();
  }
  std::fprintf(stderr, "capture: no free file name in %s\n", capture_dir_.c_str());
  return {};
}

void SdlWindowHost::toggle_recording() {
  if (session_.recording_by_hand()) {
    session_.stop_recording(run_time_us());
    return;
  }
  const std::string path = capture_path("gif");
  if (!path.empty()) session_.start_recording(path, run_time_us());
}

void SdlWindowHost::save_capture() {
  if (pc_ == nullptr) return;
  const std::string path = capture_path("png");
  if (path.empty()) return;
  pc::Screen screen;
  pc_->render(screen, false);
  std::string error;
  if (write_indexed_png(path, screen, error))
    std::fprintf(stderr, "screenshot: %s\n", path.c_str());
  else
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
}

}  // namespace

std::unique_ptr<RunnerHost> make_window_host(Session& session, const RunOptions& options) {
  return std::make_unique<SdlWindowHost>(session, options);
}

Placement place_picture(int area_width, int area_height, int picture_width, int picture_height,
                        bool integer) {
  if (area_width <= 0 || area_height <= 0 || picture_width <= 0 || picture_height <= 0) return {};
  const int whole = std::min(area_width / picture_width, area_height / picture_height);
  int w, h;
  if (integer && whole >= 1) {
    w = picture_width * whole;
    h = picture_height * whole;
  } else if (static_cast<int64_t>(area_width) * picture_height <=
             static_cast<int64_t>(area_height) * picture_width) {
    w = area_width;
    h = static_cast<int>(static_cast<int64_t>(area_width) * picture_height / picture_width);
  } else {
    h = area_height;
    w = static_cast<int>(static_cast<int64_t>(area_height) * picture_width / picture_height);
  }
  return {(area_width - w) / 2, (area_height - h) / 2, w, h};
}

}  // namespace pchost
