// What SDL 2 does not get right for us under X.
//
// The window's size as the X server has it. SDL 2 keeps the size it was last told, which is not
// always the window's: under X with no window manager a full-screen request goes unanswered and the
// window keeps its size, yet SDL takes it to have the desktop's (sdl_layout.h, WindowSizes).
//
// The X server going away. When the connection breaks (the server ended, the session was closed),
// the X call that finds it calls Xlib's fatal I/O error handler, which may not return to it; Xlib's
// own prints "X connection to :0 broken" and calls exit(1), and SDL 2 puts none of its own there.
#pragma once

struct SDL_Window;

namespace talvo {

// The window's width and height in pixels, asked of the X server; false when the window is not an
// X window (another video driver, or a build without X).
bool X11WindowSize(SDL_Window* window, int* w, int* h);

// Sets the window's title (UTF-8) on the X server itself. SDL 2 converts a title through the C
// library's locale, which the game leaves at "C": there a title beyond ASCII reaches X mangled or
// not at all. False when the window is not an X window.
bool X11SetTitle(SDL_Window* window, const char* utf8);

// Puts `lost` in the place of Xlib's fatal I/O error handler, for every connection of the process
// (Xlib has one handler for all of them, so SDL's second connection, the one it wakes its event
// wait through, is covered too). `lost` is given the display's name (":0"); it runs on whichever
// thread's X call found the connection broken, inside that call, and must never return. False, and
// nothing changed, when the window is not an X window.
bool X11OnConnectionLost(SDL_Window* window, void (*lost)(const char* display_name));

}  // namespace talvo
