#include "platform/sdl/square_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace talvo {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;  // what the audio callback renders at a time

// Renders as the audio callback does, a buffer at a time, until nothing is pending; gives the
// samples and whether the synth said it was idle before its queue had run out.
struct Played {
  std::vector<int16_t> samples;
  bool idle_too_early = false;
};
Played PlayOut(SquareSynth& synth) {
  Played p;
  int16_t buffer[kBuffer];
  while (synth.Pending() > 0) {
    if (synth.Idle()) p.idle_too_early = true;
    synth.Render(buffer, kBuffer);
    p.samples.insert(p.samples.end(), buffer, buffer + kBuffer);
  }
  return p;
}

// The real window lets the sound card go as soon as the synth says it is idle: that must be once
// the last tone has played out and faded to silence, so that the card goes without a click, and
// never while a tone is still queued.
TEST(SquareSynthTest, IdleOnceTheLastToneHasFadedOut) {
  struct Case {
    const char* what;
    double hz;
    int ms;
  };
  for (const Case& c : {Case{"a song's note", 440, 100}, Case{"the editor's click", 1000, 2},
                        Case{"a menu click", 1200, 10}, Case{"a rest", 0, 50}}) {
    SCOPED_TRACE(c.what);
    SquareSynth synth(kRate);
    EXPECT_TRUE(synth.Idle());
    synth.Queue(c.hz, static_cast<int64_t>(c.ms) * kRate / 1000);
    EXPECT_FALSE(synth.Idle());
    const Played p = PlayOut(synth);
    EXPECT_FALSE(p.idle_too_early);
    EXPECT_TRUE(synth.Idle()) << "idle as soon as the queue has run out";
    const size_t tone = static_cast<size_t>(c.ms) * kRate / 1000;
    ASSERT_GE(p.samples.size(), tone);
    EXPECT_LE(std::abs(p.samples[tone - 1]), 600) << "the tone's last sample has faded";
    for (size_t i = tone; i < p.samples.size(); ++i) ASSERT_EQ(p.samples[i], 0) << i;
  }
}

// A song's notes follow each other on the open card without a fade between them: only the last
// one fades out, and the synth is idle only after it.
TEST(SquareSynthTest, ConsecutiveTonesJoinWithoutAFade) {
  SquareSynth synth(kRate);
  const int64_t note = kRate / 10;  // 100 ms
  synth.Queue(440, note);
  synth.Queue(660, note);
  const Played p = PlayOut(synth);
  EXPECT_FALSE(p.idle_too_early);
  EXPECT_TRUE(synth.Idle());
  // Around the join, the wave keeps its full height (0.25 of full scale).
  int peak = 0;
  for (int64_t i = note - 200; i < note + 200; ++i) peak = std::max(peak, std::abs(p.samples[i]));
  EXPECT_GT(peak, 7000);
}

// A tone cut short (the player quits) fades out rather than stopping dead: idle only after the
// fade.
TEST(SquareSynthTest, ClearedToneFadesBeforeItIsIdle) {
  SquareSynth synth(kRate);
  synth.Queue(440, kRate);
  int16_t buffer[kBuffer];
  synth.Render(buffer, kBuffer);
  synth.Clear();
  EXPECT_EQ(synth.Pending(), 0);
  EXPECT_FALSE(synth.Idle()) << "still sounding as it fades";
  synth.Render(buffer, kBuffer);  // a fade takes a millisecond, 48 samples
  EXPECT_TRUE(synth.Idle());
  EXPECT_EQ(buffer[kBuffer - 1], 0);
}

}  // namespace
}  // namespace talvo
