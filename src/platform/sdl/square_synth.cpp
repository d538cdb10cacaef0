/*
 * Turns queued tones into 16-bit samples of a square wave. Queue appends segments, and Render uses
 * up the front one sample by sample, moving the gain a step towards 1 or 0 and the phase on by one
 * sample's share of a period. Frequency, gain and phase outlive the segments, so a cleared tone
 * can still fade.
 */
#include "platform/sdl/square_synth.h"

#include <algorithm>
#include <cmath>

namespace talvo {
namespace {

constexpr double kTimerHz = 1193182.0;

// The band-limited step's correction near an edge at phase 0 (t and dt in periods).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double SpeakerFrequency(int freq_hz) {
  // 440 Hz gives divisor 2711, which sounds at 440.13 Hz; 18 Hz would need 66287, more than the
  // timer's 65536.
  int divisor = freq_hz <= 18 ? 65536 : std::max(1, static_cast<int>(kTimerHz) / freq_hz);
  double hz = kTimerHz / divisor;
  return hz > 20000.0 ? 0.0 : hz;
}

SquareSynth::SquareSynth(int sample_rate, double amplitude)
    : rate_(sample_rate), amplitude_(amplitude), ramp_(std::max(1, sample_rate / 1000)) {}

void SquareSynth::Queue(double freq_hz, int64_t samples) {
  if (samples <= 0) return;
  if (freq_hz * 2 >= rate_) freq_hz = 0;  // cannot be played at this rate, and could not be heard
  segments_.push_back(Segment{std::max(0.0, freq_hz), samples, samples});
  pending_ += samples;
}

void SquareSynth::Clear() {
  segments_.clear();
  pending_ = 0;
}

void SquareSynth::Render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    double freq = last_freq_;
    double target = 0;
    int64_t fade = ramp_;
    if (!segments_.empty()) {
      const Segment& s = segments_.front();
      if (s.freq > 0) {
        freq = last_freq_ = s.freq;
        // A short tone fades over half its length each way.
        fade = std::min<int64_t>(ramp_, std::max<int64_t>(1, s.total / 2));
        // With a rest queued behind it, the tone keeps its gain to the end and fades inside the
        // rest instead.
        bool ends_sound = segments_.size() == 1 && s.left <= fade;
        target = ends_sound ? 0 : 1;
      }
    }
    double step = 1.0 / static_cast<double>(fade);
    gain_ = gain_ < target ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
    if (gain_ < 1e-9) gain_ = 0;

    double v = 0;
    if (gain_ > 0 && freq > 0) {
      double dt = freq / rate_;
      // The falling edge is at phase 0.5; moved by half a period, it meets PolyBlep as an edge at
      // 0.
      double second_half = phase_ + 0.5 >= 1.0 ? phase_ - 0.5 : phase_ + 0.5;
      double square = phase_ < 0.5 ? 1.0 : -1.0;
      square += PolyBlep(phase_, dt) - PolyBlep(second_half, dt);
      v = gain_ * amplitude_ * square;
      phase_ += dt;
      // The excess over 1 is kept, or the pitch would drift.
      if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    }
    out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));

    if (!segments_.empty()) {
      Segment& s = segments_.front();
      --pending_;
      if (--s.left == 0) segments_.pop_front();
    }
  }
}

}  // namespace talvo
