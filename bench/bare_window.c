/* The floor Talvo is measured against: a bare SDL window of Talvo's default size, drawn through
 * its window surface as Talvo draws (no GPU renderer), filled with one colour and shown, then
 * waiting in SDL_WaitEvent until it is closed (bench/first_frame.sh). It draws a pointer of its own
 * as Talvo does, a white square where the mouse moves to, put on the screen at once
 * (bench/input_latency.sh); a click does nothing. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        1120, 840, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == NULL) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == NULL) return 1;
  const Uint32 green = SDL_MapRGB(surface->format, 0x55, 0xAA, 0x55);
  const Uint32 white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  SDL_FillRect(surface, NULL, green);
  SDL_UpdateWindowSurface(window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_Rect pointer = {0, 0, 0, 0};
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type != SDL_MOUSEMOTION) continue;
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
