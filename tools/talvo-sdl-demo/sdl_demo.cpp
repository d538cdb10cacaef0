// A test card for the SDL backend, tried by hand: the 16 colours, stripes and a checker at the
// edges to judge crispness, a square and a circle that must look round at 4:3, our pointer
// following the mouse, tones, and Alt+Enter for full screen.
//
//   talvo-sdl-demo [--tune] [--hide-pointer] [--quit-after MS] [--bench N] [--cards PAGE]
// --cards PAGE shows a page of the game's card pictures, as the game colours them.
//
// --bench N presents N frames, each in a palette of its own (so each is drawn in full), prints how
// long a present took and ends.
//
// Keys: t plays a scale, p rotates the palette, w puts the pointer in the middle, h hides or shows
// it, Esc ends. Every input is printed as a line, with the screen position for the mouse.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/quit_signal.h"
#include "platform/sdl/sdl_backend.h"

using namespace talvo;

namespace {

// The demo draws whole frames.
const Rect kEverything[] = {kScreenRect};

void Fill(Framebuffer& fb, int left, int top, int w, int h, int color) {
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x)
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        fb[y * kScreenWidth + x] = color;
}

void DrawTestCard(Framebuffer& fb) {
  fb.fill(1);
  // A one-pixel checker of white and black round the edge, 8 pixels wide.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (x < 8 || y < 8 || x >= kScreenWidth - 8 || y >= kScreenHeight - 8)
        fb[y * kScreenWidth + x] = ((x + y) & 1) ? 15 : 0;
  // The 16 colours.
  for (int c = 0; c < 16; ++c) Fill(fb, 16 + c * 38, 16, 36, 40, c);
  // Stripes: one-pixel columns, one-pixel rows, two-pixel columns.
  for (int y = 70; y < 150; ++y)
    for (int x = 0; x < 160; ++x) {
      fb[y * kScreenWidth + 24 + x] = (x & 1) ? 15 : 0;
      fb[y * kScreenWidth + 200 + x] = (y & 1) ? 15 : 0;
      fb[y * kScreenWidth + 376 + x] = (x & 2) ? 14 : 4;
    }
  // A square (137 x 100 pixels: square at 4:3) and a circle, both must look true.
  Fill(fb, 40, 180, 137, 100, 10);
  Fill(fb, 42, 182, 133, 96, 2);
  const double cx = 420, cy = 250, ry = 70, rx = ry * 480.0 / 350.0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) fb[y * kScreenWidth + x] = 12;
    }
  // A diagonal line, one pixel thick.
  for (int i = 0; i < 120; ++i) fb[(200 + i / 2) * kScreenWidth + 200 + i] = 14;
}

EgaPalette DefaultPalette() {
  return EgaPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
}

void PlayScale(Backend& b) {
  static const int kNotes[] = {262, 294, 330, 349, 392, 440, 494, 523};
  uint64_t t0 = b.NowMs();
  std::string each;
  for (int f : kNotes) {
    uint64_t t = b.NowMs();
    b.Tone(f, 120);
    each += " " + std::to_string(b.NowMs() - t);
  }
  uint64_t t1 = b.NowMs();
  b.Tone(18, 300);  // the speaker's lowest
  uint64_t t2 = b.NowMs();
  b.Wait(100);
  uint64_t t3 = b.NowMs();
  std::printf(
      "tones: scale 8 x 120 ms took %llu ms (%s), 18 Hz 300 ms took %llu ms, wait 100 took %llu "
      "ms\n",
      static_cast<unsigned long long>(t1 - t0), each.c_str(),
      static_cast<unsigned long long>(t2 - t1), static_cast<unsigned long long>(t3 - t2));
  std::fflush(stdout);
}

// Every present here draws the whole picture: the palette differs from the last one's.
void BenchPresents(Backend& b, const Framebuffer& fb, EgaPalette palette, PointerView pointer,
                   int n) {
  using Clock = std::chrono::steady_clock;
  double total = 0, slowest = 0;
  for (int i = 0; i < n; ++i) {
    palette[1] = static_cast<uint8_t>(i % 2 == 0 ? 1 : 9);
    auto t0 = Clock::now();
    b.Present(fb, palette, pointer, kEverything);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    total += ms;
    slowest = std::max(slowest, ms);
  }
  std::printf("present: %d frames, %.3f ms each on average, %.3f ms at most\n", n,
              n > 0 ? total / n : 0.0, slowest);
  std::fflush(stdout);
}

// A page of the game's pictures as the game shows them (its default colour scheme, on the panel
// colour): page 0 cards 1-24, page 1 cards 25-48, page 2 cards 49-52, the back and the money bag.
void DrawPicturePage(Framebuffer& fb, EgaPalette& palette, int page) {
  palette = EgaPalette{0, 42, 14, 14, 4, 0, 63, 63, 27, 63, 0, 63, 42, 14, 62, 63};
  fb.fill(3);
  std::vector<const Picture*> pictures;
  for (int n = page * 24 + 1; n <= std::min(52, page * 24 + 24); ++n) {
    pictures.push_back(FindPicture("card_" + std::to_string(n)));
  }
  if (page == 2) {
    pictures.push_back(FindPicture("card_back"));
    pictures.push_back(FindPicture("money_bag"));
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture* pic = pictures[i];
    if (!pic) continue;
    const int left = 4 + static_cast<int>(i % 8) * 79, top = 8 + static_cast<int>(i / 8) * 113;
    for (int y = 0; y < pic->height && top + y < kScreenHeight; ++y) {
      for (int x = 0; x < pic->width && left + x < kScreenWidth; ++x) {
        const uint8_t p = pic->pixels[y * pic->width + x];
        if (p != Picture::kTransparent) fb[(top + y) * kScreenWidth + left + x] = p;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool tune = false, hide_pointer = false;
  long quit_after = -1;
  int bench = 0;
  int cards_page = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tune") == 0) {
      tune = true;
    } else if (std::strcmp(argv[i], "--hide-pointer") == 0) {
      hide_pointer = true;
    } else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      quit_after = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--bench") == 0 && i + 1 < argc) {
      bench = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--cards") == 0 && i + 1 < argc) {
      cards_page = std::clamp(std::atoi(argv[++i]), 0, 2);
    } else {
      std::fprintf(stderr,
                   "usage: talvo-sdl-demo [--tune] [--hide-pointer] [--quit-after MS] [--bench N] "
                   "[--cards PAGE]\n");
      return 2;
    }
  }
  InstallQuitSignals();
  std::string why;
  auto backend = CreateSdlBackend({}, &why);
  if (!backend) {
    std::printf("no window: %s\n", why.c_str());
    return 3;
  }
  auto& sdl = static_cast<SdlBackend&>(*backend);
  std::printf("video %s, renderer %s, audio %s, ticks %u\n", sdl.VideoDriver().c_str(),
              sdl.RendererName().c_str(),
              sdl.AudioDriver().empty() ? "not open yet" : sdl.AudioDriver().c_str(), sdl.Ticks());
  std::fflush(stdout);

  static Framebuffer fb;
  static EgaPalette palette = DefaultPalette();
  DrawTestCard(fb);
  if (cards_page >= 0) DrawPicturePage(fb, palette, cards_page);
  PointerView pointer{!hide_pointer, 320, 175};
  try {
    backend->Present(fb, palette, pointer, kEverything);
    if (bench > 0) {
      backend->Wait(200);  // the window is mapped and shown
      BenchPresents(*backend, fb, palette, pointer, bench);
      return 0;
    }
    if (tune) {
      PlayScale(*backend);
      // The sound card is opened off the game's thread: by now the tones have had it, or none.
      std::printf("audio %s\n", sdl.AudioDriver().empty() ? "none" : sdl.AudioDriver().c_str());
    }
    uint64_t deadline = quit_after >= 0 ? backend->NowMs() + quit_after : Backend::kForever;
    for (;;) {
      backend->Present(fb, palette, pointer, kEverything);
      auto in = backend->NextInput(InputFilter::KeysAndPresses, deadline);
      if (!in) break;
      switch (in->kind) {
        case InputEvent::Kind::Motion:
          pointer.x = in->x;
          pointer.y = in->y;
          std::printf("motion %d %d\n", in->x, in->y);
          break;
        case InputEvent::Kind::Press:
          std::printf("press %d at %d %d\n", in->buttons, in->x, in->y);
          Fill(fb, in->x - 1, in->y - 1, 3, 3, in->buttons == 1 ? 14 : 13);
          backend->Present(fb, palette, pointer, kEverything);
          backend->Tone(in->buttons == 1 ? 880 : 440, 40);
          break;
        case InputEvent::Kind::Key:
          std::printf("key %d %d\n", in->key.scan, in->key.ch);
          if (in->key.ch == 27) throw PlayerQuit{};
          if (in->key.ch == 't') PlayScale(*backend);
          if (in->key.ch == 'h') pointer.visible = !pointer.visible;
          if (in->key.ch == 'w') {
            pointer.x = 320;
            pointer.y = 175;
            backend->WarpPointer(320, 175);
          }
          if (in->key.ch == 'p') {
            uint8_t first = palette[1];
            for (int i = 1; i < 15; ++i) palette[i] = palette[i + 1];
            palette[15] = first;
          }
          break;
      }
      std::fflush(stdout);
    }
    std::printf("deadline\n");
  } catch (const PlayerQuit&) {
    std::printf("quit\n");
  }
  std::fflush(stdout);
  return 0;
}
