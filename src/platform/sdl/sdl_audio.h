// The sound card side of the SDL backend: the speaker's tones rendered by SquareSynth in the card's
// callback, kept apart from the window and its events as a mixer is kept apart from the graphics.
//
// Opening and closing a sound card takes tens of milliseconds (closing waits for the card's own
// thread; with ALSA and no card, giving up waits for its hotplug thread), so the game's thread
// never does it: a worker thread of ours owns the card, opens it when a tone wants it and lets it go
// while the game waits for the player with nothing sounding (the card's thread wakes for every
// buffer while a device is open, even a paused one). The game's thread only says what it wants
// and waits in its event wait, taking in the player's input (and a quit) meanwhile; the worker and
// the callback wake that wait (through `wake`) when the card has opened or failed, when a tone
// has nearly played or when the last one has faded. How long the game waits for a tone is the
// backend's (SdlBackend::Tone); this side says how much of it the card still has to play.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/square_synth.h"

namespace talvo {

// A sound card as the worker drives it; only the worker's thread calls it.
class SoundCard {
 public:
  // What the card's own thread calls for each buffer: fill `count` mono samples.
  using Render = std::function<void(int16_t* out, int count)>;
  struct Opened {
    uint32_t id = 0;  // 0: no card (SDL's word for why is on standard error, one line)
    int rate = 0;     // samples a second
    int buffer = 0;   // samples rendered at a time
    std::string driver;
  };
  virtual ~SoundCard() = default;
  // Opens the card, playing what `render` gives from then on.
  virtual Opened Open(Render render) = 0;
  // Closes it: `render` is not called any more once this returns.
  virtual void Close() = 0;
};

// SDL's sound card; says once on standard error when there is none.
std::unique_ptr<SoundCard> MakeSdlSoundCard();

class SdlAudio {
 public:
  // `wake_event`: the SDL event type pushed to wake the event wait.
  explicit SdlAudio(uint32_t wake_event);
  // Any card; `wake` is called from the worker's or the card's thread.
  SdlAudio(std::unique_ptr<SoundCard> card, std::function<void()> wake);
  // Waits for the worker to let the card go.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  enum class Card { kOpen, kOpening, kNone };
  // Asks for the card and says where it is: open, being opened (the wake comes when that is
  // done), or none (tones are then silent waits, and the card is not asked again).
  Card Open();
  bool IsOpen() const;
  // A wait for the player begins: lets the sound card go once nothing sounds any more.
  void Rest();
  // SDL says an output device went away: when it is ours, it counts as closed at once.
  void DeviceRemoved(uint32_t which);
  // The driver of the card last opened; empty when none has been.
  std::string DriverName() const;

  // Queues a tone of `ms` milliseconds after what is queued; what the card fell behind by is
  // dropped first (more than one callback's worth still queued). Only with the card open.
  void Queue(int freq_hz, int ms);
  // How many milliseconds the card still needs before the tone is over (all but the last
  // callback's worth taken, so the next tone follows without a gap); 0 when it is. Asks the
  // callback to wake the event wait at that moment.
  int64_t MsLeftOfTone();
  // The game stops waiting for the tone: a quit fades it out.
  void FadeOut();
  // No wake-up left over for a later wait.
  void ForgetWake();

 private:
  void Render(int16_t* out, int count);
  void Work();

  std::unique_ptr<SoundCard> card_;
  std::function<void()> wake_;

  // Everything below is shared by the game's thread, the worker and the card's callback.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // the worker's: something to do
  bool want_open_ = false;           // the game's wish
  bool open_ = false;                // the card is open and not being let go
  bool lost_ = false;                // ... it went away: the worker closes what is left of it
  bool failed_ = false;              // no sound card: tones are silent waits
  bool stop_ = false;                // the program ends
  uint32_t id_ = 0;
  std::string driver_;
  int rate_ = 0;
  int buffer_ = 0;  // samples the callback renders at a time
  std::unique_ptr<SquareSynth> synth_;
  int64_t wake_below_ = -1;      // the callback wakes the waiting thread once Pending() is this low
  bool wake_when_idle_ = false;  // ... or once the last tone has played out and faded
  // Lengths are summed in milliseconds and converted as a whole, so rounding never adds up over a
  // song.
  uint64_t queued_ms_ = 0;
  int64_t queued_samples_ = 0;

  std::thread worker_;  // last: started once all of the above is
};

}  // namespace talvo
