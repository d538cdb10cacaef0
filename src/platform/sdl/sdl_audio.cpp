#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <utility>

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

// SDL's card. SDL's audio subsystem is started here, on the worker's thread, for the first card:
// the game's thread has started video (and with it events) before the worker exists and quits SDL
// only after joining it, so the two never start or stop a subsystem at once.
class SdlSoundCard : public SoundCard {
 public:
  Opened Open(Render render) override {
    render_ = std::move(render);
    QuietAlsaOnce();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SayNoSound();
      return {};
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
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      SayNoSound();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return {};
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_PauseAudioDevice(device_, 0);
    return {device_, have.freq, have.samples, driver ? driver : ""};
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  static void SDLCALL Callback(void* user, Uint8* stream, int len) {
    static_cast<SdlSoundCard*>(user)->render_(reinterpret_cast<int16_t*>(stream), len / 2);
  }

  SDL_AudioDeviceID device_ = 0;
  Render render_;
};

}  // namespace

std::unique_ptr<SoundCard> MakeSdlSoundCard() {
  return std::make_unique<SdlSoundCard>();
}

SdlAudio::SdlAudio(uint32_t wake_event)
    : SdlAudio(MakeSdlSoundCard(), [wake_event] {
        SDL_Event event{};
        event.type = wake_event;
        SDL_PushEvent(&event);
      }) {}

SdlAudio::SdlAudio(std::unique_ptr<SoundCard> card, std::function<void()> wake)
    : card_(std::move(card)), wake_(std::move(wake)), worker_([this] { Work(); }) {}

SdlAudio::~SdlAudio() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  worker_.join();
}

void SdlAudio::Work() {
  std::unique_lock lock(mutex_);
  bool card_open = false;  // the worker's own view: open_ drops first, when the card is let go
  for (;;) {
    changed_.wait(lock, [&] {
      return stop_ || (card_open && (lost_ || !want_open_)) ||
             (!card_open && want_open_ && !failed_);
    });
    if (card_open && (stop_ || lost_ || !want_open_)) {
      // From here on the game's thread sees the card closed, and a tone it wants opens it again
      // once this close is over; the callback, until then, plays what it still has.
      open_ = false;
      lost_ = false;
      lock.unlock();
      card_->Close();
      lock.lock();
      card_open = false;
      continue;
    }
    if (stop_) return;
    lock.unlock();
    SoundCard::Opened opened = card_->Open([this](int16_t* out, int count) { Render(out, count); });
    lock.lock();
    if (opened.id == 0) {
      failed_ = true;
    } else {
      // The callback plays silence until the synth is there; set up for the rate we got.
      card_open = true;
      open_ = true;
      id_ = opened.id;
      driver_ = opened.driver;
      rate_ = opened.rate;
      buffer_ = opened.buffer;
      synth_ = std::make_unique<SquareSynth>(rate_);
      queued_ms_ = 0;
      queued_samples_ = 0;
      wake_below_ = -1;
      wake_when_idle_ = false;
    }
    lock.unlock();
    wake_();  // the game may be waiting for the card
    lock.lock();
  }
}

void SdlAudio::Render(int16_t* out, int count) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (synth_ == nullptr) {
      std::fill(out, out + count, int16_t{0});
      return;
    }
    synth_->Render(out, count);
    if (wake_below_ >= 0 && synth_->Pending() <= wake_below_) {
      wake_below_ = -1;
      wake = true;
    }
    if (wake_when_idle_ && synth_->Idle()) {
      wake_when_idle_ = false;
      wake = true;
    }
  }
  if (wake) wake_();
}

SdlAudio::Card SdlAudio::Open() {
  std::lock_guard lock(mutex_);
  if (failed_) return Card::kNone;
  if (!want_open_) {
    want_open_ = true;
    changed_.notify_one();
  }
  return open_ ? Card::kOpen : Card::kOpening;
}

bool SdlAudio::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void SdlAudio::Rest() {
  // The card's thread wakes for every buffer while a device is open, even a paused one: while the
  // game waits for the player the card is let go as soon as the last tone has played out and
  // faded, and opened again for the next tone, which fades in from silence. A song never waits for
  // input between its notes (it only looks), so its tones follow each other on the open card.
  std::lock_guard lock(mutex_);
  // Not asked for, or still being opened: a card that opens wakes the wait, which rests again.
  if (!want_open_ || !open_) return;
  if (!synth_->Idle()) {
    wake_when_idle_ = true;  // the callback wakes the wait when it is
    return;
  }
  want_open_ = false;
  changed_.notify_one();
}

void SdlAudio::DeviceRemoved(uint32_t which) {
  std::lock_guard lock(mutex_);
  if (!open_ || which != id_) return;
  open_ = false;
  lost_ = true;
  want_open_ = false;  // the next tone asks for a card again
  changed_.notify_one();
}

std::string SdlAudio::DriverName() const {
  std::lock_guard lock(mutex_);
  return driver_;
}

void SdlAudio::Queue(int freq_hz, int ms) {
  std::lock_guard lock(mutex_);
  if (synth_ == nullptr) return;
  const int64_t lead = buffer_;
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
}

int64_t SdlAudio::MsLeftOfTone() {
  std::lock_guard lock(mutex_);
  if (synth_ == nullptr) return 0;
  const int64_t lead = buffer_;
  int64_t pending = synth_->Pending();
  wake_below_ = pending > lead ? lead : -1;
  if (pending <= lead) return 0;
  return ((pending - lead) * 1000 + rate_ - 1) / rate_;
}

void SdlAudio::FadeOut() {
  std::lock_guard lock(mutex_);
  if (synth_ != nullptr) synth_->Clear();  // fades out
}

void SdlAudio::ForgetWake() {
  std::lock_guard lock(mutex_);
  wake_below_ = -1;
}

}  // namespace talvo
