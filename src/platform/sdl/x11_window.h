// What SDL 2 does not get right for us under X.
//
// The window's size as the X server has it. SDL 2 keeps the size it was last told, which is not
// always the window's: under X with no window manager a full-screen request goes unanswered and the
// window keeps its size, yet SDL takes it to have the desktop's (sdl_layout.h, WindowSizes).
//
// The window before its first picture. SDL 2 makes its X windows with no background, and a window
// it was never drawn in shows whatever was on the screen there; filling its surface with black and
// sending all of it costs as much as a whole frame. The X server paints a window its background
// itself, at once, for a request of a few bytes.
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

// Has the X server paint the window black, now and at every exposure, when `black`; with it false,
// the window is left as SDL made it again (no background: a window that grows shows nothing new
// until it is drawn, instead of a flash of black). False, and nothing changed, when the window is
// not an X window.
bool X11BlackBackground(SDL_Window* window, bool black);

// Puts `lost` in the place of Xlib's fatal I/O error handler, for every connection of the process
// (Xlib has one handler for all of them, so SDL's second connection, the one it wakes its event
// wait through, is covered too). `lost` is given the display's name (":0"); it runs on whichever
// thread's X call found the connection broken, inside that call, and must never return. False, and
// nothing changed, when the window is not an X window.
bool X11OnConnectionLost(SDL_Window* window, void (*lost)(const char* display_name));

}  // namespace talvo
