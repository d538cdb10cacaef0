/* Loaded into a program with LD_PRELOAD by bench/first_frame.sh: ends the program as soon as its
 * window has been sent a picture that is not all black, so that the program's whole run, timed from
 * outside, is its time to first frame. A window that is first cleared to black (as Talvo's is,
 * until the game draws) is not counted until something is shown in it. With FIRST_FRAME_STOP set
 * the program stops (SIGSTOP) there instead, to be looked at; with FIRST_FRAME_STOP=before it stops
 * just before that picture is sent, to look at the window as it is until its first frame. Talvo
 * under X sends its pictures through shared memory of its own (XShmPutImage from libXext, called
 * directly): those are watched the same way, the picture being the shared memory's image. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#ifdef FIRST_FRAME_XSHM
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#endif

static int ShowsSomething(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == NULL || s->format->BytesPerPixel != 4) return 1;
  const Uint32 colour = s->format->Rmask | s->format->Gmask | s->format->Bmask;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = (const Uint32*)((const Uint8*)s->pixels + (size_t)y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] & colour) return 1;
  }
  return 0;
}

static int StopsBefore(void) {
  const char* stop = getenv("FIRST_FRAME_STOP");
  return stop != NULL && strcmp(stop, "before") == 0;
}

static void Shown(SDL_Window* window) {
  if (StopsBefore() || !ShowsSomething(window)) return;
  if (getenv("FIRST_FRAME_STOP") != NULL) {
    raise(SIGSTOP);
    return;
  }
  _exit(0);
}

// Before a picture is sent: stops there if asked to (once), when it is the first one.
static void Showing(SDL_Window* window) {
  static int stopped;
  if (stopped || !StopsBefore() || !ShowsSomething(window)) return;
  stopped = 1;
  raise(SIGSTOP);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (real == NULL) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Showing(window);
  const int result = real(window);
  if (result == 0) Shown(window);
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static int (*real)(SDL_Window*, const SDL_Rect*, int);
  if (real == NULL)
    real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT,
                                                             "SDL_UpdateWindowSurfaceRects");
  Showing(window);
  const int result = real(window, rects, count);
  if (result == 0) Shown(window);
  return result;
}

#ifdef FIRST_FRAME_XSHM
static int ImageShowsSomething(const XImage* image) {
  if (image->bits_per_pixel != 32) return 1;
  const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
  for (int y = 0; y < image->height; ++y) {
    const Uint32* row = (const Uint32*)(image->data + (size_t)y * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x)
      if (row[x] & colour) return 1;
  }
  return 0;
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y,
                  int dst_x, int dst_y, unsigned int width, unsigned int height, Bool send_event) {
  static Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                      unsigned int, Bool);
  static int stopped;
  if (real == NULL)
    real = (Bool(*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int,
                    Bool))dlsym(RTLD_NEXT, "XShmPutImage");
  const int something = ImageShowsSomething(image);
  if (!stopped && StopsBefore() && something) {
    stopped = 1;
    raise(SIGSTOP);
  }
  const Bool result =
      real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
  if (result && something && !StopsBefore()) {
    XSync(display, False);  // on the screen, as SDL's window surface has it when it returns
    if (getenv("FIRST_FRAME_STOP") != NULL) {
      raise(SIGSTOP);
    } else {
      _exit(0);
    }
  }
  return result;
}
#endif
