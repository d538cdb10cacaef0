/* The floor Talvo's window is measured against (bench/first_frame.sh, pointer_sweep.sh,
 * idle_window.sh): a bare SDL window of Talvo's default size, or of the size given (WxH), drawn
 * through its window surface as Talvo draws (no GPU renderer), filled with one colour and shown,
 * then waiting in SDL_WaitEvent until it is closed; it draws nothing again, whatever comes.
 *   talvo-bare-window [WxH] */
#include <SDL.h>
#include <stdio.h>

int main(int argc, char** argv) {
  int w = 1120, h = 840;
  if (argc > 1 && (sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)) {
    fprintf(stderr, "usage: %s [WxH]\n", argv[0]);
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == NULL) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == NULL) return 1;
  SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0x55, 0xAA, 0x55));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_WaitEvent(&event))
    if (event.type == SDL_QUIT) break;
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
