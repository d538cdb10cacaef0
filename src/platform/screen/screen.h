// The screen driver: what the game's drawing, text, tones, waits and mouse go through.
//
// It keeps a 640 x 350 framebuffer of colour numbers 0..15 and the 16 EGA palette registers; the
// backend turns the two into what the player sees, so loading a palette recolours the screen at
// once, as the hardware did. The mouse pointer is ours, kept here and drawn by the backend over the
// frame, never into it; the keys' focus ring is kept here too and drawn over a copy of the frame
// as it is shown (see ShowFocus).
//
// All coordinates the game passes are relative to the current frame (the runtime's nested frames,
// set through SetFrame); at top level the frame is the whole screen. Drawing is clipped to the
// screen, the frame and the clip rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/backend.h"
#include "platform/screen/changed_area.h"

namespace talvo {

struct ScreenInfo {
  int cols = 80;
  int rows = 43;
  int width = kScreenWidth;
  int height = kScreenHeight;
  int colors = 16;
  int planes = 4;
};

// The eight window colours of the driver. The third is the colour in which text is drawn.
enum WindowColor : int {
  kWinFrame = 0,       // outline of a window frame
  kWinBackground = 1,  // inside of a window
  kWinText = 2,        // text
  kWinBorder = 3,      // the band of a window frame inside its outline
};
using WindowColors = std::array<uint8_t, 8>;

// A text as it goes down, as a text observer (Screen::SetTextObserver) is told of it. The text and
// what the pointers show hold for the length of the call only.
struct TextDraw {
  std::string_view text;
  int color = 0;  // the colour number of the glyphs
  // The system font's inverted cells are filled first, in this colour (the text colour), and the
  // glyphs go down on them in colour 0; -1 for every other text.
  int cell_color = -1;
  int x = 0, y = 0;  // the text's top-left corner, absolute
  Rect box;  // absolute: what its glyphs (or cells) cover, clipped; empty when nothing shows
  // Row by row over the box, 1 for each pixel the glyphs (or the cells) will cover, else 0.
  const std::vector<uint8_t>* covered = nullptr;
  const Framebuffer* pixels = nullptr;  // the screen as it is before anything of the text goes down
  const EgaPalette* palette = nullptr;  // the palette in force
  // How many drawing calls other than texts the screen has carried out so far: two texts told with
  // the same count have nothing but texts drawn between them.
  uint64_t drawings = 0;
};
using TextObserver = std::function<void(const TextDraw&)>;

// An input the game reads: a key, or a mouse button press at a position (frame-relative).
struct Input {
  enum class Kind { Key, Press };
  Kind kind = Kind::Key;
  Key key;
  int buttons = 0;
  int x = 0;
  int y = 0;
};

// Fills and copies of 64 pixels and more go 32 pixels at a time (AVX2) where the processor has it,
// the same pixels either way. For tests, which hold them to the plain way to compare: wanted false,
// the plain way; true, the wide one where there is one. Gives whether the wide way is taken now.
bool UseWideLanes(bool wanted);

struct TextStamp;  // a text laid out once, as the pixels it covers
struct OpaqueRuns;

// A drawing made once and put down again as it came out, where it was made (see
// Screen::BeginPrepared): what draws the same thing every time draws it once.
struct PreparedPicture {
  Rect frame, clip;  // the frame it was drawn in, and where drawing reached (absolute)
  Rect box;          // absolute: the pixels it drew on lie in here
  // What it drew, row by row: each run of eight pixels and more it drew on, copied at once (its
  // pixels follow one another in `pixels`), and what it drew on in shorter runs (a text's glyphs),
  // as eight-pixel words of the screen (each starting at a column that is a multiple of 8) with
  // 0xFF in each byte it drew on.
  struct Span {
    uint32_t at;      // where in the framebuffer
    uint32_t length;  // pixels
  };
  struct Masked {
    uint32_t at;
    uint64_t mask;
    uint64_t word;  // the pixels it drew, 0 in the others
  };
  std::vector<Span> spans;
  std::vector<uint8_t> pixels;
  std::vector<Masked> masked;
};

class Screen {
 public:
  explicit Screen(Backend& backend);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Backend& backend() { return backend_; }

  ScreenInfo GetScreenInfo() const { return ScreenInfo{}; }

  // --- Pixels -----------------------------------------------------------------------------------
  void ClearScreen(int first_row);  // colour 0 from that cell row down
  void FillRect(int color, int left, int top, int width, int height);
  // The box filled, all four edges inclusive (nothing when it is empty).
  void FillBox(int color, const Rect& box) {
    FillRect(color, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
  }
  void DrawRect(int left, int top, int right, int bottom);  // outline in colour 0
  // The box's four edges, each a line one pixel wide: its top and then its left in the first
  // colour, its bottom and then its right in the second (nothing when it is empty).
  void DrawEdges(const Rect& box, int top_left_color, int bottom_right_color);
  void InvertRect(int left, int top, int right, int bottom);   // colour n becomes 15 - n
  void SetClipRect(int left, int top, int right, int bottom);  // 65535 edges mean no clipping
  void ClearClipRect();
  void PutPixel(int color, int x, int y);
  // A picture with its top-left corner at (left, top), clipped to the box; transparent pixels keep
  // the screen.
  void DrawPicture(const Picture& picture, int left, int top, int right, int bottom);

  // --- Prepared pictures ------------------------------------------------------------------------
  // What is drawn from BeginPrepared to EndPrepared becomes a prepared picture, while it goes down
  // on the screen as ever. All of it must lie in the area (absolute), or EndPrepared gives none;
  // so does a Present, an inverted rectangle or a window area opened or closed in between (the
  // screen may not be shown or read meanwhile). Both Begin and DrawPrepared refuse (false) while a
  // text observer is set, which must see each text go down.
  bool BeginPrepared(const Rect& area);
  std::optional<PreparedPicture> EndPrepared();
  // Puts the picture down where it was made: false, and nothing drawn, in another frame or with
  // drawing confined elsewhere than when it was made.
  bool DrawPrepared(const PreparedPicture& picture);

  // --- Text -------------------------------------------------------------------------------------
  void SetFont(const Font* font);  // nullptr = the system font
  void SelectSystemFont() { SetFont(nullptr); }
  const Font& CurrentFont() const { return *font_; }
  void SetTextAttribute(int attribute) { text_attribute_ = attribute; }
  int TextAttribute() const { return text_attribute_; }
  // Top-left corner at (x, y); a carriage return starts a new line one font line lower at x, a line
  // feed is ignored; stops at a zero byte. Drawn in the text colour on a transparent background.
  void DrawText(std::string_view text, int x, int y);
  int CharWidth(uint8_t ch) const;
  int SetGlyphMode(int mode);  // returns the mode in force before
  int GlyphMode() const { return glyph_mode_; }

  // --- Window colours and window areas -----------------------------------------------------------
  void SetWindowColors(const WindowColors& colors) { window_colors_ = colors; }
  const WindowColors& GetWindowColors() const { return window_colors_; }
  int TextColor() const { return window_colors_[kWinText]; }
  void SetFrameStyle(int style) { frame_style_ = style; }
  // Save buffers, pushed and popped in pairs around a window area.
  void PushSaveBuffer(int cols, int rows);
  void PopSaveBuffer();
  // Cells are absolute screen cells (8 x 8). Open saves the screen under the area into the top save
  // buffer and draws the window frame; Close puts the saved screen back. Each is a new screen (see
  // NewScreen): a window is a message that takes no type-ahead, and what it covered comes back.
  void OpenWindowArea(int top_row, int left_col, int cols, int rows);
  void CloseWindowArea(int top_row, int left_col, int cols, int rows);

  // --- Frames (set by the runtime) --------------------------------------------------------------
  // The drawing origin and the area drawing is confined to, in absolute pixels.
  void SetFrame(const Rect& abs_frame);
  const Rect& Frame() const { return frame_; }

  // --- Palette ----------------------------------------------------------------------------------
  void LoadPalette(const EgaPalette& palette);
  const EgaPalette& Palette() const { return palette_; }

  // --- Sound and time ---------------------------------------------------------------------------
  void SoundTone(int freq_hz, int ms);
  void WaitMs(int ms);
  uint32_t Ticks() { return backend_.Ticks(); }

  // --- Keyboard and mouse -----------------------------------------------------------------------
  // Waits for an input until the deadline (Backend::kForever, or NowMs() to poll). Pointer motion
  // is taken care of here and never returned. Presses the player did not aim at the screen they
  // would act on are not returned either (see NewScreen). A wait that takes presses
  // (KeysAndPresses) is a wait for a choice, and its keys that choose are presses too; a wait for
  // keys alone reads them as they were typed.
  std::optional<Input> NextInput(InputFilter filter, uint64_t deadline_ms);

  // Whether a key chooses, where the game waits for a choice: every key but those that only move
  // the pointer or the highlight (Tab, Shift+Tab, the arrows, Home, End, PgUp, PgDn, Backspace).
  static bool ChoosingKey(const Key& key);

  // --- What the player has seen -----------------------------------------------------------------
  // A new screen, or a new page of a window, has been drawn and is about to wait for the player. It
  // counts as shown from the next Present() on. A press is what chooses on it: a mouse button, or
  // a key that chooses in a wait for a choice (Enter on a button grid or the card grid, a hot key,
  // any key that closes a window). From then on a press is taken, however soon, unless
  //   - it was made before the screen was shown (or as it was being shown): a click made while the
  //     cards were turning, an Enter typed while the credits ignored the keys; or
  //   - it is the second press of a double press whose first press ended the screen before: the
  //     same key, or the same button at the same place (the window system's double click, see
  //     Backend::DoubleClickRule), again within the double-click time of the first, with nothing
  //     else pressed in between (a third press of the same kind goes the same way).
  // Such a press is read and left alone (ScreenObserver::InputIgnored), even where the pointer now
  // stands on a button. Keys that only move the pointer, and keys read as typed (the name editor,
  // Esc or Enter stopping the song or the fanfare), are kept as type-ahead. A message window
  // (TypeAhead::Drop) takes no key at all that was pressed before it was shown. Opening or closing
  // a window area is a new screen by itself: see OpenWindowArea.
  enum class TypeAhead { Keep, Drop };
  void NewScreen(TypeAhead keys = TypeAhead::Keep);

  void HideMouse();
  void ShowMouse();
  void SetMouseLimits(int x_min, int x_max, int y_min, int y_max);
  void FreeMouse();
  void MoveMouse(int x, int y);
  void EnableMouse(bool on) { emulated_pointer_ = on; }
  bool HasMouse() const { return has_mouse_; }
  // The pointer position as the game reads it (frame-relative); (0, 0) without a mouse or
  // emulation.
  int MouseX() const;
  int MouseY() const;
  bool PointerVisible() const;
  // --- The keyboard's focus mark -----------------------------------------------------------------
  // The button the keys have reached, its box frame-relative: a ring two pixels wide over the
  // box's edge, edged one pixel wide outside the box and inside the ring in another colour of the
  // palette, from which it stands out at 3:1, so that it shows on whatever the button has around
  // it; of such pairs, the ring's colour differs most from what it covers and borders. Drawn over the frame when it is shown, never into it (as the pointer
  // is). A move of the mouse takes it away, as does HideFocus.
  void ShowFocus(const Rect& box);
  void HideFocus() { focus_.reset(); }
  bool FocusShown() const { return focus_.has_value(); }
  struct FocusMark {
    Rect box;            // absolute
    int color = 0;       // the ring's colour number
    int edge_color = 0;  // its edges'
    // What it covers: the box and the pixel around it.
    Rect Area() const { return Rect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}; }
    bool operator==(const FocusMark&) const = default;
  };
  // The mark as the next Present() draws it over the framebuffer; none while it is hidden.
  std::optional<FocusMark> FocusMarkNow() const;
  // The WCAG 2 contrast of two 6-bit EGA colours: (L1 + 0.05) / (L2 + 0.05), 1 to 21.
  static double Contrast(uint8_t ega_a, uint8_t ega_b);

  // --- For the backends and tests ---------------------------------------------------------------
  const Framebuffer& Pixels() const { return fb_; }
  uint8_t PixelAt(int abs_x, int abs_y) const { return fb_[abs_y * kScreenWidth + abs_x]; }
  // Shows what was drawn, if anything changed since the last time. Every blocking call does this.
  void Present();
  // Told of every text before it goes down (tests look at what the game writes on what); nothing is
  // worked out for it while none is set.
  void SetTextObserver(TextObserver observer) {
    SpoilPrepared();
    text_observer_ = std::move(observer);
  }

 private:
  void FillAbs(int color, const Rect& r);  // absolute, clipped to the screen, frame and clip
  // Copies the runs of a picture whose top-left corner is at (ox, oy), within the box.
  void PutRuns(const uint8_t* pixels, const OpaqueRuns& runs, int ox, int oy, const Rect& box);
  // A prepared picture being drawn: the screen as it was before, under every pixel not drawn yet
  // (those hold kUndrawn meanwhile).
  static constexpr uint8_t kUndrawn = 0xFE;
  struct Preparing {
    Rect area;                   // whole words
    Rect frame, clip;            // as it began
    Rect reach;                  // what has been drawn on since
    std::vector<uint8_t> under;  // the area as it was
  };
  std::unique_ptr<Preparing> preparing_;
  void SpoilPrepared();      // puts the screen back under what was not drawn; nothing is prepared
  void Drew(const Rect& r);  // the changed area, and how far a prepared picture reaches
  // Where drawing reaches: the screen, the frame and the clip rectangle, kept up to date by
  // ClipChanged whenever the frame or the clip is set.
  const Rect& Clip() const { return clip_abs_; }
  void ClipChanged();
  void DrawGlyph(const Glyph& g, int pen_x, int baseline, int color, const Rect& clip);
  // The text in the current font as a stamp (made at its first drawing), and a stamp put down.
  const TextStamp& StampOf(std::string_view text);
  void PutStamp(const TextStamp& stamp, int left, int top, int color, const Rect& clip);
  void SetPointerAbs(int x, int y);  // confined to the limits
  static void DrawFocusRing(Framebuffer& fb, const FocusMark& mark);
  template <class Place>
  void LayOutText(std::string_view text, int x, int y, Place place) const;
  void TellTextObserver(std::string_view text, int x, int y, int color, bool inverted_cells,
                        const Rect& clip) const;

  Backend& backend_;
  Framebuffer fb_{};
  EgaPalette palette_{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  ChangedArea changed_;    // drawn on since the last Present(); the first one shows everything
  uint64_t drawings_ = 0;  // drawing calls other than texts, for the text observer
  TextObserver text_observer_;

  Rect frame_{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  std::optional<Rect> clip_;  // frame-relative as set; kept absolute
  Rect clip_abs_{0, 0, kScreenWidth - 1, kScreenHeight - 1};

  const Font* font_;
  // The texts drawn so far, each laid out once as the words of pixels it covers (see DrawText).
  struct TextStamps;
  std::unique_ptr<TextStamps> stamps_;
  int text_attribute_ = 0;
  int glyph_mode_ = 0;
  WindowColors window_colors_{0, 15, 0, 7, 0, 15, 0, 7};
  int frame_style_ = 0;

  struct SaveBuffer {
    int cols = 0, rows = 0;
    Rect area;  // where the saved pixels came from, absolute
    std::vector<uint8_t> pixels;
  };
  std::vector<SaveBuffer> save_buffers_;

  // Pointer: absolute pixels.
  bool has_mouse_;
  bool emulated_pointer_ = false;
  int ptr_x_ = 0, ptr_y_ = 0;
  Rect limits_{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  bool ptr_visible_ = true;
  bool ptr_remembered_ = true;
  PointerView shown_pointer_{};
  // The focus mark (absolute), the mark as last shown, and the framebuffer it was shown on.
  std::optional<Rect> focus_;
  std::optional<FocusMark> shown_focus_;
  std::unique_ptr<Framebuffer> marked_;

  // Whether the player did not aim this input at the screen waited on (see NewScreen); `press`
  // says whether it chooses there.
  bool Unaimed(const InputEvent& ev, bool press);

  // The screen the player sees.
  bool new_screen_ = false;  // NewScreen() was called; the next Present() shows it
  TypeAhead new_screen_keys_ = TypeAhead::Keep;
  std::optional<uint64_t> shown_at_;      // when it was shown; none before the first new screen
  bool drop_keys_ = false;                // a message window: it takes no key made before it
  std::optional<InputEvent> last_taken_;  // the last key or press the game took
  // The press that ended the screen before this one, while its second press may still come.
  std::optional<InputEvent> ending_;
};

}  // namespace talvo
