// torus_soak [--frames N] [--seed S]: a long headless torus_texture session
// of random input over every control (the mouse buttons alone and together
// with motion, -, +, the arrow keys, Enter), with the process's resident
// memory sampled at frames 10^3, 10^4, ... up to N. Prints one line per
// sample and the growth after warm-up (from frame 10^4 on). Run it through
// bench/soak.sh, which builds it with LeakSanitizer.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/headless.h"
#include "platform/host/script.h"
#include "platform/host/session.h"
#include "platform/pc.h"
#include "programs/catalog.h"

namespace {

constexpr uint64_t kWarmUp = 10000;

uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The headless backend, sampling memory as frames 10^k pass.
class SampledHost : public pchost::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void frame(pc::Machine& machine, pc::FrameKind kind) override {
    ++frames_;
    if (frames_ == next_sample_) {
      samples_.push_back({frames_, resident_bytes()});
      std::printf("frame %9llu  resident %8.1f MiB\n", static_cast<unsigned long long>(frames_),
                  static_cast<double>(samples_.back().bytes) / (1 << 20));
      std::fflush(stdout);
      next_sample_ *= 10;
    }
    HeadlessHost::frame(machine, kind);
  }

  struct Sample {
    uint64_t frame, bytes;
  };
  const std::vector<Sample>& samples() const { return samples_; }

 private:
  uint64_t frames_ = 0;
  uint64_t next_sample_ = 1000;
  std::vector<Sample> samples_;
};

// Random input for frames 1..frames: every few frames one event. The view
// goes back to its start now and then (Enter), so that the random walk stays
// among the views a person reaches rather than drifting to absurd zooms.
pchost::Script random_script(uint64_t frames, uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* const keys[] = {"-", "+", "Left", "Right", "Up", "Down"};
  std::string text;
  for (uint64_t frame = 1; frame < frames; frame += static_cast<uint64_t>(pick(1, 6))) {
    const std::string at = "@" + std::to_string(frame) + " ";
    switch (pick(0, 9)) {
      case 0:
      case 1: text += at + "key " + keys[pick(0, 5)] + "\n"; break;
      case 2: text += at + "buttons " + std::to_string(pick(0, 3)) + "\n"; break;
      case 3:
        if (pick(0, 20) == 0) text += at + "key Enter\n";
        break;
      default:
        text += at + "move " + std::to_string(pick(-40, 40)) + " " + std::to_string(pick(-40, 40)) + "\n";
        break;
    }
  }
  return pchost::parse_script(text);
}

bool number_option(std::string_view arg, std::string_view name, uint64_t& value) {
  if (arg.substr(0, name.size()) != name) return false;
  const std::string_view text = arg.substr(name.size());
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) {
    std::fprintf(stderr, "torus_soak: bad %.*s\n", static_cast<int>(name.size()), name.data());
    std::exit(64);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t frames = 1000000, seed = 1;
  for (int i = 1; i < argc; ++i) {
    if (!number_option(argv[i], "--frames=", frames) && !number_option(argv[i], "--seed=", seed)) {
      std::fprintf(stderr, "usage: torus_soak [--frames=N] [--seed=S]   (run in the directory of TEXTURE.BMP)\n");
      return 64;
    }
  }
  pchost::RunOptions options;
  options.title = "torus_texture";
  options.headless = true;
  options.frames = frames;
  options.script = random_script(frames, static_cast<uint32_t>(seed));

  std::printf("torus_soak: %llu frames, %zu events, seed %llu\n", static_cast<unsigned long long>(frames),
              options.script.size(), static_cast<unsigned long long>(seed));
  pchost::Session session(options);
  SampledHost host(session, options.frame_time);
  int code = 0;
  {
    pc::PC pc(options.machine_config(), host);
    host.attach(pc);
    session.start(host.run_time_us());
    try {
      code = torus_texture(pc.machine());
    } catch (const pc::PowerOff& off) {
      code = off.exit_code;
    }
  }
  host.finish();
  session.finish(host.run_time_us());
  std::printf("%s\n", session.bench_line().c_str());
  const auto& samples = host.samples();
  const SampledHost::Sample* warm = nullptr;
  for (const auto& s : samples)
    if (s.frame == kWarmUp) warm = &s;
  if (warm != nullptr && samples.back().frame > kWarmUp)
    std::printf("growth from frame %llu to %llu: %+.1f KiB\n", static_cast<unsigned long long>(warm->frame),
                static_cast<unsigned long long>(samples.back().frame),
                (static_cast<double>(samples.back().bytes) - static_cast<double>(warm->bytes)) / 1024);
  if (code != 0) std::fprintf(stderr, "torus_soak: the session ended with exit code %d\n", code);
  return code;
}
