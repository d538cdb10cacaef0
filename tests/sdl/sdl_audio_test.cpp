// The sound card's worker, driven through a card of the test's own: the game's thread asks, the
// worker opens and lets go, and the "card's thread" is the test calling the callback by hand, so
// every order of events that matters can be set up and waited for.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talvo {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;
constexpr uint32_t kCardId = 7;

// What the test's card did and what it holds back; shared by the card (owned by SdlAudio) and the
// test. Open and Close can be held until the test lets them go, as a slow card would be.
struct Bench {
  std::mutex m;
  std::condition_variable cv;
  int opens = 0, closes = 0, wakes = 0;
  bool in_open = false, in_close = false;
  bool hold_open = false, hold_close = false;
  bool no_card = false;
  // The card's own lock, as SDL's device lock: held while the callback runs, taken by Close, so
  // that the callback is never running once Close has returned.
  std::mutex card_m;
  SoundCard::Render render;

  // Waits until `ready` holds (a hung worker fails the test instead of hanging it).
  bool Until(const std::function<bool()>& ready) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), ready);
  }
  void Set(bool* flag, bool value) {
    {
      std::lock_guard lock(m);
      *flag = value;
    }
    cv.notify_all();
  }
  int Wakes() {
    std::lock_guard lock(m);
    return wakes;
  }
  // The card's thread asks for a buffer; false when the card is not open.
  bool Play(std::vector<int16_t>* out = nullptr, int count = kBuffer) {
    std::lock_guard lock(card_m);
    if (!render) return false;
    std::vector<int16_t> buffer(static_cast<size_t>(count), int16_t{123});
    render(buffer.data(), count);
    if (out != nullptr) *out = buffer;
    return true;
  }
  bool Playing() {
    std::lock_guard lock(card_m);
    return static_cast<bool>(render);
  }
};

class TestCard : public SoundCard {
 public:
  explicit TestCard(std::shared_ptr<Bench> bench) : bench_(std::move(bench)) {}
  Opened Open(Render render) override {
    bool none = false;
    {
      std::unique_lock lock(bench_->m);
      ++bench_->opens;
      bench_->in_open = true;
      bench_->cv.notify_all();
      bench_->cv.wait(lock, [&] { return !bench_->hold_open; });
      bench_->in_open = false;
      none = bench_->no_card;
    }
    bench_->cv.notify_all();
    if (none) return {};
    std::lock_guard lock(bench_->card_m);
    bench_->render = std::move(render);
    return {kCardId, kRate, kBuffer, "test"};
  }
  void Close() override {
    {
      std::unique_lock lock(bench_->m);
      bench_->in_close = true;
      bench_->cv.notify_all();
      bench_->cv.wait(lock, [&] { return !bench_->hold_close; });
    }
    {
      std::lock_guard lock(bench_->card_m);
      bench_->render = nullptr;
    }
    {
      std::lock_guard lock(bench_->m);
      bench_->in_close = false;
      ++bench_->closes;
    }
    bench_->cv.notify_all();
  }

 private:
  std::shared_ptr<Bench> bench_;
};

struct Rig {
  std::shared_ptr<Bench> bench = std::make_shared<Bench>();
  std::unique_ptr<SdlAudio> audio =
      std::make_unique<SdlAudio>(std::make_unique<TestCard>(bench), [b = bench.get()] {
        {
          std::lock_guard lock(b->m);
          ++b->wakes;
        }
        b->cv.notify_all();
      });

  // A test that fails halfway lets its card go, so the worker can end.
  ~Rig() {
    bench->Set(&bench->hold_open, false);
    bench->Set(&bench->hold_close, false);
    audio.reset();
  }

  // The game's wait for the card, as SdlBackend::AwaitSoundCard does it, but sleeping on the
  // wakes: true once open, false when there is none.
  bool AwaitCard() {
    for (;;) {
      const int wakes = bench->Wakes();
      const SdlAudio::Card card = audio->Open();
      if (card != SdlAudio::Card::kOpening) return card == SdlAudio::Card::kOpen;
      if (!bench->Until([&] { return bench->wakes > wakes; })) {
        ADD_FAILURE() << "the worker never woke the game's wait";
        return false;
      }
    }
  }
};

// The game's thread never waits for the card: asking for it says "opening" at once, however long
// the card takes, and the worker wakes the wait once it is open; a tone then plays on it.
TEST(SdlAudioTest, OpeningTheCardDoesNotHoldTheGamesThread) {
  Rig rig;
  rig.bench->Set(&rig.bench->hold_open, true);
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kOpening);
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->in_open; }));
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kOpening) << "asked again while it opens";
  EXPECT_FALSE(rig.audio->IsOpen());
  const int wakes = rig.bench->Wakes();
  rig.bench->Set(&rig.bench->hold_open, false);
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->wakes > wakes; }));
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kOpen);
  EXPECT_EQ(rig.audio->DriverName(), "test");
  EXPECT_EQ(rig.bench->opens, 1);

  rig.audio->Queue(440, 100);
  std::vector<int16_t> b;
  ASSERT_TRUE(rig.bench->Play(&b));
  bool sounds = false;
  for (int16_t s : b) sounds = sounds || s != 0;
  EXPECT_TRUE(sounds) << "the tone is on the card";
}

// At rest the card is let go only once the last tone has played out and faded; the callback wakes
// the wait at that moment, and the next rest lets it go, on the worker's thread. A tone after that
// opens it again.
TEST(SdlAudioTest, RestLetsTheCardGoOnceTheLastToneHasFaded) {
  Rig rig;
  ASSERT_TRUE(rig.AwaitCard());
  rig.audio->Queue(440, 20);
  rig.audio->Rest();
  ASSERT_TRUE(rig.bench->Play());
  EXPECT_TRUE(rig.audio->IsOpen()) << "the tone still sounds";
  const int wakes = rig.bench->Wakes();
  for (int i = 0; i < 10 && rig.bench->Wakes() == wakes; ++i) ASSERT_TRUE(rig.bench->Play());
  EXPECT_GT(rig.bench->Wakes(), wakes) << "the callback wakes the wait once the tone has faded";
  EXPECT_EQ(rig.bench->closes, 0);

  rig.bench->Set(&rig.bench->hold_close, true);
  rig.audio->Rest();
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->in_close; }))
      << "the worker closes the card while the game's thread goes on";
  EXPECT_FALSE(rig.audio->IsOpen());
  rig.bench->Set(&rig.bench->hold_close, false);
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->closes == 1; }));
  EXPECT_FALSE(rig.bench->Play()) << "a closed card is not asked for sound";

  ASSERT_TRUE(rig.AwaitCard());
  EXPECT_EQ(rig.bench->opens, 2);
}

// A tone that comes while the worker is still letting the card go waits for that close to end and
// gets a card opened afresh, never one half closed.
TEST(SdlAudioTest, AToneDuringTheCloseGetsTheCardOpenedAgain) {
  {
    Rig rig;
    ASSERT_TRUE(rig.AwaitCard());
    rig.bench->Set(&rig.bench->hold_close, true);
    rig.audio->Rest();
    ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->in_close; }));
    EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kOpening);
    EXPECT_FALSE(rig.audio->IsOpen());
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      rig.bench->Set(&rig.bench->hold_close, false);
    });
    EXPECT_TRUE(rig.AwaitCard());
    release.join();
    std::lock_guard lock(rig.bench->m);
    EXPECT_EQ(rig.bench->closes, 1);
    EXPECT_EQ(rig.bench->opens, 2);
    EXPECT_FALSE(rig.bench->in_close);
  }
}

// A rest while the card is still opening does not leave it open for ever: the open's wake brings
// the wait back, and the rest then lets the card go.
TEST(SdlAudioTest, ARestWhileTheCardOpensLetsItGoOnceItHas) {
  Rig rig;
  rig.bench->Set(&rig.bench->hold_open, true);
  rig.audio->Open();  // the start asks for the card
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->in_open; }));
  rig.audio->Rest();  // and the game waits for the player at once
  const int wakes = rig.bench->Wakes();
  rig.bench->Set(&rig.bench->hold_open, false);
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->wakes > wakes; }));
  rig.audio->Rest();
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->closes == 1; }));
  EXPECT_FALSE(rig.audio->IsOpen());
}

// No sound card: the worker tries once, says so (the card's own line), and the game's tones are
// silent waits from then on without the card being asked again.
TEST(SdlAudioTest, NoCardIsTriedOnceAndTonesGoSilent) {
  Rig rig;
  rig.bench->Set(&rig.bench->no_card, true);
  EXPECT_FALSE(rig.AwaitCard());
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kNone);
  rig.audio->Rest();
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kNone);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::lock_guard lock(rig.bench->m);
  EXPECT_EQ(rig.bench->opens, 1);
  EXPECT_EQ(rig.bench->closes, 0);
  EXPECT_EQ(rig.audio->DriverName(), "");
}

// SDL says a device went away: ours counts as closed at once (the tone being waited for goes on in
// silence), the worker closes what is left of it, and the next tone opens a card again. Another
// device going away changes nothing.
TEST(SdlAudioTest, TheCardGoingAwayIsClosedAndTheNextToneOpensAnother) {
  Rig rig;
  ASSERT_TRUE(rig.AwaitCard());
  rig.audio->Queue(440, 500);
  rig.audio->DeviceRemoved(kCardId + 1);
  EXPECT_TRUE(rig.audio->IsOpen());
  rig.bench->Set(&rig.bench->hold_close, true);
  rig.audio->DeviceRemoved(kCardId);
  EXPECT_FALSE(rig.audio->IsOpen());
  ASSERT_TRUE(rig.bench->Until([&] { return rig.bench->in_close; }));
  EXPECT_EQ(rig.audio->Open(), SdlAudio::Card::kOpening);
  rig.bench->Set(&rig.bench->hold_close, false);
  EXPECT_TRUE(rig.AwaitCard());
  std::lock_guard lock(rig.bench->m);
  EXPECT_EQ(rig.bench->closes, 1);
  EXPECT_EQ(rig.bench->opens, 2);
}

// The program ends: the worker lets the card go and is joined, whether the card is open, being
// opened, or being closed; the callback is never reached for a card once closed.
TEST(SdlAudioTest, TheEndLetsTheCardGoWhateverTheWorkerIsDoing) {
  struct Case {
    const char* what;
    bool hold_open;
    bool hold_close;
  };
  for (const Case& c :
       {Case{"open", false, false}, Case{"opening", true, false}, Case{"closing", false, true}}) {
    SCOPED_TRACE(c.what);
    Rig rig;
    auto bench = rig.bench;
    if (c.hold_open) {
      bench->Set(&bench->hold_open, true);
      rig.audio->Open();
      ASSERT_TRUE(bench->Until([&] { return bench->in_open; }));
    } else {
      ASSERT_TRUE(rig.AwaitCard());
      rig.audio->Queue(440, 100);
    }
    if (c.hold_close) {
      bench->Set(&bench->hold_close, true);
      rig.audio->DeviceRemoved(kCardId);
      ASSERT_TRUE(bench->Until([&] { return bench->in_close; }));
    }
    std::atomic<bool> playing = true;
    std::thread card_thread([&] {
      while (playing) {
        bench->Play();
        std::this_thread::yield();
      }
    });
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      bench->Set(&bench->hold_open, false);
      bench->Set(&bench->hold_close, false);
    });
    rig.audio.reset();
    release.join();
    playing = false;
    card_thread.join();
    EXPECT_FALSE(bench->Playing()) << "nothing left to call the callback";
    std::lock_guard lock(bench->m);
    EXPECT_EQ(bench->opens, bench->closes) << "every card opened is closed";
  }
}

// The tone's timing: the game is told what is left of it less the callback's last buffer, and the
// callback wakes the wait as the card takes the buffer that brings it there, once.
TEST(SdlAudioTest, TheCallbackWakesTheWaitAsTheToneIsAllButPlayed) {
  Rig rig;
  ASSERT_TRUE(rig.AwaitCard());
  rig.audio->Queue(440, 100);                // 4800 samples
  EXPECT_EQ(rig.audio->MsLeftOfTone(), 90);  // (4800 - 512) samples, rounded up
  const int wakes = rig.bench->Wakes();
  int buffers = 0;
  while (rig.bench->Wakes() == wakes && buffers < 20) {
    ASSERT_TRUE(rig.bench->Play());
    ++buffers;
  }
  EXPECT_EQ(buffers, 9) << "4800 - 9 * 512 <= 512 < 4800 - 8 * 512";
  EXPECT_EQ(rig.audio->MsLeftOfTone(), 0);
  ASSERT_TRUE(rig.bench->Play());
  EXPECT_EQ(rig.bench->Wakes(), wakes + 1) << "one wake";

  // A card that fell behind: a second tone queued with more than a buffer of the first still to
  // play drops what is left of it first.
  rig.audio->Queue(440, 100);
  ASSERT_TRUE(rig.bench->Play());
  rig.audio->Queue(880, 50);  // 2400 samples after a clear
  EXPECT_EQ(rig.audio->MsLeftOfTone(), 40) << "(2400 - 512) samples, rounded up";
}

// The card's thread plays while the game's thread queues, waits, rests and asks again and the
// worker opens and closes: nothing is torn (the sanitizer build watches this one).
TEST(SdlAudioTest, TheGameTheWorkerAndTheCardRunTogether) {
  Rig rig;
  auto bench = rig.bench;
  std::atomic<bool> playing = true;
  std::thread card_thread([&] {
    while (playing) {
      bench->Play();
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(rig.AwaitCard());
    rig.audio->Queue(440 + i, 2);
    rig.audio->MsLeftOfTone();
    if (i % 7 == 3) rig.audio->FadeOut();
    rig.audio->ForgetWake();
    rig.audio->Rest();
    if (i % 3 == 0) rig.audio->Rest();
    if (i % 11 == 5) rig.audio->DeviceRemoved(kCardId);
  }
  playing = false;
  card_thread.join();
  rig.audio.reset();
  std::lock_guard lock(bench->m);
  EXPECT_EQ(bench->opens, bench->closes);
  EXPECT_GT(bench->opens, 1);
}

}  // namespace
}  // namespace talvo
