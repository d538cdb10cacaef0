// The PC speaker as a sound card plays it: a square wave, one tone after another.
//
// Tones are queued as (frequency, number of samples) and rendered by the audio callback. The phase
// runs on from one tone to the next, so consecutive notes of a song join without a break or a
// click; the sound fades in over a millisecond when it starts from silence and out over a
// millisecond when the last queued tone ends. Edges are band-limited (polyBLEP) so high notes do
// not alias into noise. No SDL here; the caller serialises access (the audio device lock).
#pragma once

#include <cstdint>
#include <deque>

namespace talvo {

// The frequency the speaker really sounds for a requested one: the timer divides 1193182 Hz by a
// whole number up to 65536, so 18 Hz and below give its lowest tone, 18.2 Hz. 0 for tones above
// hearing.
double SpeakerFrequency(int freq_hz);

class SquareSynth {
 public:
  explicit SquareSynth(int sample_rate, double amplitude = 0.25);

  int sample_rate() const { return rate_; }

  // Queues a tone (frequency 0: silence) of that many samples.
  void Queue(double freq_hz, int64_t samples);
  // Drops what is queued; a sounding tone fades out.
  void Clear();
  // Samples queued and not yet rendered.
  int64_t Pending() const { return pending_; }
  // True when nothing is queued and the output has faded to silence.
  bool Idle() const { return segments_.empty() && gain_ == 0; }

  void Render(int16_t* out, int count);

 private:
  struct Segment {
    double freq;
    int64_t total;
    int64_t left;
  };
  int rate_;
  double amplitude_;
  int ramp_;  // samples of a fade
  std::deque<Segment> segments_;
  int64_t pending_ = 0;
  double phase_ = 0;      // 0..1 through the current period
  double last_freq_ = 0;  // sounding while a cleared tone fades
  double gain_ = 0;       // 0..1, the fade
};

}  // namespace talvo
