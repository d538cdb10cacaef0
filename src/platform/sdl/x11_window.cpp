#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>  // brings in Xlib when SDL was built for X

#include <cstring>

#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace talvo {

#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

void (*g_connection_lost)(const char*) = nullptr;

extern "C" int OnXConnectionLost(Display* display) {
  g_connection_lost(DisplayString(display));
  return 0;  // never reached: the handler it calls does not return
}

// Whether the window is an X window (SDL's x11 driver); if so `info` tells its display and window.
bool OnX(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace
#endif

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!OnX(window, &info)) return false;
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

bool X11SetTitle(SDL_Window* window, const char* utf8) {
#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!OnX(window, &info)) return false;
  Display* display = info.info.x11.display;
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  const int length = static_cast<int>(std::strlen(utf8));
  // The window manager's name for it, and the older one, both in UTF-8 as they are.
  XChangeProperty(display, info.info.x11.window, net_wm_name, utf8_string, 8, PropModeReplace,
                  bytes, length);
  XChangeProperty(display, info.info.x11.window, XA_WM_NAME, utf8_string, 8, PropModeReplace, bytes,
                  length);
  XFlush(display);
  return true;
#else
  (void)window;
  (void)utf8;
  return false;
#endif
}

bool X11BlackBackground(SDL_Window* window, bool black) {
#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!OnX(window, &info)) return false;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  if (black) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return false;
    // With a true colour visual, SDL's own, black is pixel 0; otherwise the screen's black.
    const Visual* visual = attributes.visual;
    const bool true_colour =
        visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor);
    XSetWindowBackground(display, xwindow, true_colour ? 0 : BlackPixelOfScreen(attributes.screen));
    XClearWindow(display, xwindow);
  } else {
    XSetWindowBackgroundPixmap(display, xwindow, None);
  }
  XFlush(display);
  return true;
#else
  (void)window;
  (void)black;
  return false;
#endif
}

bool X11OnConnectionLost(SDL_Window* window, void (*lost)(const char* display_name)) {
#if defined(TALVO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!OnX(window, &info)) return false;
  g_connection_lost = lost;
  XSetIOErrorHandler(OnXConnectionLost);
  return true;
#else
  (void)window;
  (void)lost;
  return false;
#endif
}

}  // namespace talvo
