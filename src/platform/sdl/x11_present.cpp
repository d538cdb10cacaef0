#include "platform/sdl/x11_present.h"

#include <SDL.h>
#include <SDL_syswm.h>  // brings in Xlib when SDL was built for X

#include <algorithm>

#if defined(TALVO_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace talvo {

#if defined(TALVO_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Set by the error handler that stands in while a segment is attached: a server that cannot reach
// this process's shared memory answers the attach with an error.
bool g_attach_failed = false;

extern "C" int OnAttachError(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}

// Whether request `serial` of the connection has been carried out, as far as what the server has
// sent so far tells (the numbers wrap: compared as a difference).
bool Processed(Display* display, unsigned long serial) {
  return static_cast<long>(XLastKnownRequestProcessed(display) - serial) >= 0;
}

}  // namespace

struct X11Present::Impl {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  SDL_Surface* surface = nullptr;  // the segment's pixels as SDL sees them
  bool sent = false;               // a put is out whose reading has not been seen done
  unsigned long last_put = 0;      // the request number of the last put

  ~Impl() {
    Free();
    if (gc != nullptr) XFreeGC(display, gc);
  }

  void Free() {
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
    if (image == nullptr) return;
    XShmDetach(display, &segment);
    XSync(display, False);  // detached before the memory goes
    shmdt(segment.shmaddr);
    image->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(image);
    image = nullptr;
    sent = false;
  }

  // A segment of w x h pixels attached on the server, or false with nothing made.
  bool Make(int w, int h) {
    XImage* made = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                   &segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (made == nullptr) return false;
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    if (made->bits_per_pixel != 32 || made->byte_order != (little ? LSBFirst : MSBFirst)) {
      XDestroyImage(made);
      return false;
    }
    const size_t bytes = static_cast<size_t>(made->bytes_per_line) * static_cast<size_t>(h);
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
      XDestroyImage(made);
      return false;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(segment.shmid, IPC_RMID, nullptr);
      XDestroyImage(made);
      return false;
    }
    segment.readOnly = False;
    made->data = segment.shmaddr;
    g_attach_failed = false;
    XSync(display, False);  // only the attach's own error is to be caught
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(OnAttachError);
    const Status attached = XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(before);
    // Once attached, the segment goes away by itself when both sides let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (attached == 0 || g_attach_failed) {
      shmdt(segment.shmaddr);
      made->data = nullptr;
      XDestroyImage(made);
      return false;
    }
    surface = SDL_CreateRGBSurfaceFrom(
        segment.shmaddr, w, h, 32, made->bytes_per_line, static_cast<Uint32>(visual->red_mask),
        static_cast<Uint32>(visual->green_mask), static_cast<Uint32>(visual->blue_mask), 0);
    image = made;
    if (surface == nullptr) {
      Free();
      return false;
    }
    return true;
  }
};

std::unique_ptr<X11Present> X11Present::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Display* display = info.info.x11.display;
  if (XShmQueryExtension(display) == 0) return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
  const Visual* v = attributes.visual;
  // Four bytes a pixel, each colour one of them, as the scaler draws; and no alpha channel, which
  // the picture would leave at 0 (a compositor would show the window through).
  if (attributes.depth != 24) return nullptr;
  auto whole_byte = [](unsigned long mask) {
    return mask == 0xFFul || mask == 0xFF00ul || mask == 0xFF0000ul || mask == 0xFF000000ul;
  };
  if (v == nullptr || !whole_byte(v->red_mask) || !whole_byte(v->green_mask) ||
      !whole_byte(v->blue_mask))
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->display = display;
  impl->window = info.info.x11.window;
  impl->visual = attributes.visual;
  impl->depth = attributes.depth;
  // A segment the size of the window, to see that this server takes one from this process.
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  impl->gc = XCreateGC(display, impl->window, 0, nullptr);
  if (impl->gc == nullptr || !impl->Make(std::max(w, 1), std::max(h, 1))) return nullptr;
  return std::unique_ptr<X11Present>(new X11Present(std::move(impl)));
}

SDL_Surface* X11Present::Surface(int w, int h) {
  Impl& p = *impl_;
  if (p.surface != nullptr && (p.surface->w != w || p.surface->h != h)) p.Free();
  if (p.surface == nullptr) return p.Make(w, h) ? p.surface : nullptr;
  // The server reads the segment when it carries out the put; what it has sent since (the events
  // that brought this picture about) nearly always says it has. When nothing has, one round trip.
  if (p.sent && !Processed(p.display, p.last_put)) XSync(p.display, False);
  p.sent = false;
  return p.surface;
}

void X11Present::Send(std::span<const OutputRect> boxes) {
  Impl& p = *impl_;
  if (p.surface == nullptr) return;
  const OutputRect all{0, 0, p.surface->w, p.surface->h};
  const std::span<const OutputRect> parts = boxes.empty() ? std::span(&all, 1) : boxes;
  bool any = false;
  for (const OutputRect& b : parts) {
    const int x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
    const int x1 = std::min(b.x + b.w, all.w), y1 = std::min(b.y + b.h, all.h);
    if (x0 >= x1 || y0 >= y1) continue;
    XShmPutImage(p.display, p.window, p.gc, p.image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), False);
    any = true;
  }
  if (!any) return;
  p.last_put = NextRequest(p.display) - 1;
  p.sent = true;
  XFlush(p.display);
}

X11Present::~X11Present() = default;

X11Present::X11Present(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

#else  // no Xlib's shared memory in this build: SDL's window surface always

struct X11Present::Impl {};

std::unique_ptr<X11Present> X11Present::Open(SDL_Window*) {
  return nullptr;
}
SDL_Surface* X11Present::Surface(int, int) {
  return nullptr;
}
void X11Present::Send(std::span<const OutputRect>) {}
X11Present::~X11Present() = default;
X11Present::X11Present(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

#endif

}  // namespace talvo
