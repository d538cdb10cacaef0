#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>  // brings in Xlib when SDL was built for X

namespace talvo {

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
    return false;
  *w = attributes.width;
  *h = attributes.height;
  return true;
#else
  (void)window;
  (void)w;
  (void)h;
  return false;
#endif
}

}  // namespace talvo
