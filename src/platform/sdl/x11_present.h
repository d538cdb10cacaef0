// The window's picture handed to the X server through shared memory without waiting for it.
//
// SDL 2's window surface under X puts each box it is given with XShmPutImage and then waits for the
// X server to answer a round trip (XSync) before it returns, once per picture: for a pointer moved
// across the window that round trip is a good part of what each move costs. This surface does the
// same puts and only flushes them. The shared memory is drawn in again only once the X server is
// known to have read what was last put: every event and reply the server sends carries the number
// of the last request it has carried out, and the events that lead to the next picture (the
// pointer's next move among them) nearly always come after it; only when none has yet does the next
// picture wait for a round trip of its own before it draws.
//
// It is used only for a window of SDL's x11 video driver whose server has MIT-SHM and lets this
// process attach a segment (a server on another machine does not), in a visual of depth 24 kept in
// 32 bits, 8 bits a channel; everywhere else, or when a segment cannot be made, the backend keeps SDL's window
// surface. It makes its requests on SDL's own connection, from the game's thread, as SDL does.
#pragma once

#include <memory>
#include <span>

#include "platform/sdl/sdl_layout.h"

struct SDL_Window;
struct SDL_Surface;

namespace talvo {

class X11Present {
 public:
  // nullptr when the window cannot be shown this way (not an X window, no MIT-SHM, a visual other
  // than depth 24 in 32 bits of 8-bit channels, a build without Xlib's shared memory extension);
  // then nothing of the window has been changed.
  static std::unique_ptr<X11Present> Open(SDL_Window* window);
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // The picture to draw into, w x h pixels (both above 0; SDL's size of the window: what its window
  // surface would have), made again when the size changes; ready to be drawn in (the X server has
  // read what was last sent). nullptr when a segment of that size cannot be had: the caller then
  // draws through SDL's window surface from then on. The surface stays ours.
  SDL_Surface* Surface(int w, int h);

  // Hands the X server these parts of the surface last returned (all of it when none are given),
  // clipped to it, and returns without waiting for an answer.
  void Send(std::span<const OutputRect> boxes);

 private:
  struct Impl;
  explicit X11Present(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo
