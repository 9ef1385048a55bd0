// The window backend's sound: the PC speaker's square wave and the BEL beep
// (about 900 Hz for 0.15 s, not blocking; a beep while one sounds only
// extends it, nothing queues). Silent when no audio device opens.
#pragma once

#include <atomic>
#include <cstdint>

namespace pchost {

class SdlAudio {
 public:
  SdlAudio();  // after SDL_Init; opens the default device if it can
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void tone(double frequency_hz);  // 0 = off
  void beep();

  // The audio thread's fill: 16-bit mono samples.
  void fill(int16_t* samples, int count);

 private:
  uint32_t device_ = 0;
  int sample_rate_ = 44100;
  std::atomic<double> tone_hz_{0.0};
  std::atomic<int> beep_samples_left_{0};
  double tone_phase_ = 0.0;  // audio thread only
  double beep_phase_ = 0.0;
};

}  // namespace pchost
