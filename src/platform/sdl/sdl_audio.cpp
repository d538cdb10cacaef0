#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

namespace talvo {

namespace {

constexpr int kAudioRate = 48000;
constexpr int kAudioBuffer = 512;

// What ALSA's library says goes to a handler of ours, which says nothing.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, ALSA's library writes a dozen lines of its own to standard error while SDL
// looks for one ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and on), which tell a
// player nothing; SDL's word for it makes the one line we print. The library's error handler is
// made ours before SDL first loads it: the copy of libasound.so.2 opened here is the one SDL opens
// (one copy to a process), so nothing new is linked, and it stays loaded, as the handler lives
// here. Nothing when the library is not installed: then no one prints.
void QuietAlsaOnce() {
  static const bool quiet = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return false;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    return set != nullptr && set(IgnoreAlsaError) == 0;
  }();
  (void)quiet;
}

// The one line a start without sound prints: SDL's reason, and that the game goes on silent.
void SayNoSound() {
  std::fprintf(stderr, "talvo: no sound card (%s); the game plays without sound\n", SDL_GetError());
}

}  // namespace

void SDLCALL SdlAudio::Callback(void* user, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(user);
  audio->synth_->Render(reinterpret_cast<int16_t*>(stream), len / 2);
  bool wake = false;
  if (audio->wake_below_ >= 0 && audio->synth_->Pending() <= audio->wake_below_) {
    audio->wake_below_ = -1;
    wake = true;
  }
  if (audio->wake_when_idle_ && audio->synth_->Idle()) {
    audio->wake_when_idle_ = false;
    wake = true;
  }
  if (wake) {
    SDL_Event event{};
    event.type = audio->wake_event_;
    SDL_PushEvent(&event);
  }
}

bool SdlAudio::Open() {
  if (device_ != 0) return true;
  if (failed_) return false;
  QuietAlsaOnce();
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    SayNoSound();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBuffer;
  want.callback = Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Any rate and buffer the card likes (SDL converts the format and channels if it must).
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    failed_ = true;
    SayNoSound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The callback has not run yet (the device starts paused): set up for the rate we got.
  rate_ = have.freq;
  buffer_ = have.samples;
  synth_ = std::make_unique<SquareSynth>(rate_);
  queued_ms_ = 0;
  queued_samples_ = 0;
  wake_below_ = -1;
  wake_when_idle_ = false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  synth_.reset();
}

void SdlAudio::Rest() {
  // SDL's audio thread wakes for every buffer while a device is open, even a paused one: while the
  // game waits for the player the card is let go as soon as the last tone has played out and
  // faded, and opened again for the next tone, which fades in from silence. A song never waits for
  // input between its notes (it only looks), so its tones follow each other on the open card.
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  const bool idle = synth_->Idle();
  wake_when_idle_ = !idle;  // the callback wakes the wait when it is
  SDL_UnlockAudioDevice(device_);
  if (idle) Close();
}

void SdlAudio::DeviceRemoved(uint32_t which) {
  if (which == device_) Close();
}

std::string SdlAudio::DriverName() const {
  const char* d = device_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

void SdlAudio::Queue(int freq_hz, int ms) {
  const int64_t lead = buffer_;
  SDL_LockAudioDevice(device_);
  wake_when_idle_ = false;
  if (synth_->Pending() > lead) synth_->Clear();
  if (synth_->Pending() == 0) {
    queued_ms_ = 0;
    queued_samples_ = 0;
  }
  queued_ms_ += static_cast<uint64_t>(ms);
  int64_t total = static_cast<int64_t>(queued_ms_ * static_cast<uint64_t>(rate_) / 1000);
  synth_->Queue(SpeakerFrequency(freq_hz), total - queued_samples_);
  queued_samples_ = total;
  SDL_UnlockAudioDevice(device_);
}

int64_t SdlAudio::MsLeftOfTone() {
  const int64_t lead = buffer_;
  SDL_LockAudioDevice(device_);
  int64_t pending = synth_->Pending();
  wake_below_ = pending > lead ? lead : -1;
  SDL_UnlockAudioDevice(device_);
  if (pending <= lead) return 0;
  return ((pending - lead) * 1000 + rate_ - 1) / rate_;
}

void SdlAudio::FadeOut() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  synth_->Clear();  // fades out
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::ForgetWake() {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  wake_below_ = -1;
  SDL_UnlockAudioDevice(device_);
}

}  // namespace talvo
