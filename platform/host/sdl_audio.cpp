#include "platform/host/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

namespace pchost {

namespace {

constexpr double kBeepHz = 900.0;
constexpr double kBeepSeconds = 0.15;
constexpr int16_t kAmplitude = 2500;

void audio_callback(void* user, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(user)->fill(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

// One square-wave sample; the phase runs over [0, 1).
int16_t square(double& phase, double frequency_hz, int sample_rate) {
  const int16_t value = phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  phase += frequency_hz / sample_rate;
  phase -= static_cast<double>(static_cast<int>(phase));
  return value;
}

// ALSA writes a paragraph to stderr for every device it cannot find, as SDL
// probes them. Its error handler is set through the library SDL loads
// itself (the same soname, so the same instance), when there is one.
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept open
  if (library == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
    set(ignore_alsa_message);
}

}  // namespace

SdlAudio::SdlAudio() {
  quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = audio_callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
    return;
  }
  sample_rate_ = have.freq > 0 ? have.freq : 44100;
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlAudio::tone(double frequency_hz) {
  // Above hearing (or a divisor of 1) is silence, as the speaker cone cannot follow.
  tone_hz_.store(frequency_hz > 20.0 && frequency_hz < 20000.0 ? frequency_hz : 0.0);
}

void SdlAudio::beep() {
  beep_samples_left_.store(static_cast<int>(kBeepSeconds * sample_rate_));
}

void SdlAudio::fill(int16_t* samples, int count) {
  const double tone_hz = tone_hz_.load();
  int beep_left = beep_samples_left_.load();
  const int beep_now = std::min(beep_left, count);
  for (int i = 0; i < count; ++i) {
    if (i < beep_now)
      samples[i] = square(beep_phase_, kBeepHz, sample_rate_);
    else if (tone_hz > 0.0)
      samples[i] = square(tone_phase_, tone_hz, sample_rate_);
    else
      samples[i] = 0;
  }
  // A beep() from the program thread in the meantime restarts the count.
  beep_samples_left_.compare_exchange_strong(beep_left, beep_left - beep_now);
}

}  // namespace pchost
