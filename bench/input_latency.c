/* Input to frame, as a player feels it (bench/input_latency.sh): a click, then the pointer moved
 * 10 ms later, and the time until the moved pointer is on the X server's screen.
 *   talvo-input-latency RUNS BX BY PX PY QX QY
 * Each run moves the pointer to (BX, BY) and leaves the program half a second to draw it and come
 * to rest, keeps what the screen holds at the run's target (P and Q by turns), clicks, moves the
 * pointer to the target 10 ms after the click, and asks the X server for the target's pixels until
 * they change: the program has drawn its pointer there. Prints one line a run: the milliseconds
 * from the click and from the move to that picture ("miss" when none came within a second).
 * Input goes through the XTEST extension, as a real mouse's would; coordinates are the root
 * window's. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kSide = 12 }; /* the square looked at, from the pointer's tip right and down */

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
  struct timespec t = {(time_t)(ms / 1e3), (long)((ms - (double)(time_t)(ms / 1e3) * 1e3) * 1e6)};
  nanosleep(&t, NULL);
}

/* The pixels of the square at (x, y), packed; `out` holds kSide * kSide. */
static int Grab(Display* d, int x, int y, unsigned long* out) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, kSide, kSide, AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) out[j * kSide + i] = XGetPixel(image, i, j);
  XDestroyImage(image);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: talvo-input-latency RUNS BX BY PX PY QX QY\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  const int bx = atoi(argv[2]), by = atoi(argv[3]);
  const int tx[2] = {atoi(argv[4]), atoi(argv[6])};
  const int ty[2] = {atoi(argv[5]), atoi(argv[7])};
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "talvo-input-latency: no display\n");
    return 1;
  }
  int ev, er, major, minor;
  if (!XTestQueryExtension(d, &ev, &er, &major, &minor)) {
    fprintf(stderr, "talvo-input-latency: the X server has no XTEST\n");
    return 1;
  }
  unsigned long before[kSide * kSide], now[kSide * kSide];
  for (int run = 0; run < runs; ++run) {
    const int x = tx[run % 2], y = ty[run % 2];
    XTestFakeMotionEvent(d, -1, bx, by, CurrentTime);
    XSync(d, False);
    SleepMs(500);
    if (!Grab(d, x, y, before)) return 1;
    const double click = NowMs();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    SleepMs(click + 10 - NowMs());
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
    const double move = NowMs();
    double shown = -1;
    while (NowMs() - move < 1000) {
      if (!Grab(d, x, y, now)) return 1;
      if (memcmp(before, now, sizeof now) != 0) {
        shown = NowMs();
        break;
      }
      SleepMs(0.2);
    }
    if (shown < 0)
      printf("miss\n");
    else
      printf("%.2f %.2f\n", shown - click, shown - move);
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
