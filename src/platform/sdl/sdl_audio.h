// The sound card side of the SDL backend: the speaker's tones rendered by SquareSynth in SDL's
// audio callback, kept apart from the window and its events as a mixer is kept apart from the
// graphics.
//
// The device is opened for the first tone and let go while the game waits for the player with
// nothing sounding (SDL's audio thread wakes for every buffer while a device is open, even a
// paused one). The callback wakes the backend's event wait, by pushing an event of its own type,
// when a tone has nearly played or the last one has faded. How long the game waits for a tone is
// the backend's (SdlBackend::Tone); this side says how much of it the card still has to play.
#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdl/square_synth.h"

namespace talvo {

class SdlAudio {
 public:
  // `wake_event`: the SDL event type the callback pushes to wake the event wait.
  explicit SdlAudio(uint32_t wake_event) : wake_event_(wake_event) {}
  ~SdlAudio() { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the sound card unless it is open. False when there is none: tones are then silent
  // waits, and the card is not asked again.
  bool Open();
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // A wait for the player begins: lets the sound card go once nothing sounds any more.
  void Rest();
  // SDL says an output device went away: when it is ours, it is closed.
  void DeviceRemoved(uint32_t which);
  // The SDL audio driver in use; empty without sound.
  std::string DriverName() const;

  // Queues a tone of `ms` milliseconds after what is queued; what the card fell behind by is
  // dropped first (more than one callback's worth still queued).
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
  static void SDLCALL Callback(void* user, Uint8* stream, int len);

  // Shared with the callback under the device lock.
  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;  // no sound card: tones are silent waits
  int rate_ = 0;
  int buffer_ = 0;  // samples the callback renders at a time
  std::unique_ptr<SquareSynth> synth_;
  int64_t wake_below_ = -1;      // the callback wakes the waiting thread once Pending() is this low
  bool wake_when_idle_ = false;  // ... or once the last tone has played out and faded
  uint32_t wake_event_ = 0;
  // Lengths are summed in milliseconds and converted as a whole, so rounding never adds up over a
  // song.
  uint64_t queued_ms_ = 0;
  int64_t queued_samples_ = 0;
};

}  // namespace talvo
