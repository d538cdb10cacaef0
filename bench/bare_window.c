/* The floor Talvo's window is measured against (bench/first_frame.sh, pointer_sweep.sh,
 * idle_window.sh, input_latency.sh): a bare SDL window of Talvo's default size, or of the size
 * given (WxH), drawn through its window surface as Talvo draws (no GPU renderer), filled with one
 * colour and shown, then waiting in SDL_WaitEvent until it is closed. Without --pointer it draws
 * nothing again, whatever comes; with it, it draws a pointer of its own as Talvo does, a white
 * square where the mouse moves to, put on the screen at once (a click does nothing).
 *   talvo-bare-window [WxH] [--pointer] */
#include <SDL.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  int w = 1120, h = 840, pointer_drawn = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--pointer") == 0) {
      pointer_drawn = 1;
    } else if (sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      fprintf(stderr, "usage: %s [WxH] [--pointer]\n", argv[0]);
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == NULL) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == NULL) return 1;
  const Uint32 green = SDL_MapRGB(surface->format, 0x55, 0xAA, 0x55);
  const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  SDL_FillRect(surface, NULL, green);
  SDL_UpdateWindowSurface(window);
  if (pointer_drawn) SDL_ShowCursor(SDL_DISABLE);
  SDL_Rect pointer = {0, 0, 0, 0};
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (!pointer_drawn || event.type != SDL_MOUSEMOTION) continue;
    SDL_Rect rects[2] = {pointer, {event.motion.x, event.motion.y, 16, 16}};
    SDL_FillRect(surface, &rects[0], green);
    SDL_FillRect(surface, &rects[1], white);
    pointer = rects[1];
    SDL_UpdateWindowSurfaceRects(window, rects, 2);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
