// font-sample: draws every compiled font and picture into a PNG, each screen pixel 2 wide and
// 3 tall as on the EGA's 640 x 350 screen, followed by a few of the game's own screens' texts in
// their places and clipping boxes (the "Sorry" window, the opening lines, the welcome title).
//
//   font-sample OUT.png    (also OUT-1.png, OUT-2.png, ...: the same cut into screen-high pages)
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"

namespace {

using talvo::Font;
using talvo::Picture;

// The 16 default EGA colours as 0xRRGGBB, indexed by colour number 0 to 15. Everything outside the
// "Sorry" window is drawn with them; that window builds its own palette from register values.
constexpr uint32_t kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour an EGA palette register value (rgbRGB, 6 bits) shows.
uint32_t EgaRegisterColour(int v) {
  // Each channel has a strong bit worth 0xAA and a weak bit worth 0x55, so it takes one of four
  // levels. For v = 0x14, bit 2 gives red 0xAA and bit 4 gives green 0x55, so the result is
  // 0xAA5500, the brown of kEga[6].
  auto level = [&](int hi, int lo) { return ((v >> hi) & 1) * 0xAA + ((v >> lo) & 1) * 0x55; };
  return (level(2, 5) << 16) | (level(1, 4) << 8) | level(0, 3);
}

// An RGB image in memory that starts out white. The drawing methods all end in Put, so the clip
// rectangle and the canvas edges hold for shapes, text and pictures alike, and WritePng enlarges
// the pixels only on the way out.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), rgb_(width * height, 0xFFFFFF) {}

  int height() const { return height_; }

  void Clip(int left, int top, int right, int bottom) { clip_ = {left, top, right, bottom}; }
  void NoClip() { clip_ = {0, 0, width_ - 1, height_ - 1}; }

  // The clip edges are inclusive. The second test is still needed because Clip takes any
  // rectangle, even one reaching past the canvas, and rgb_ must not be indexed outside its size.
  // Pixels that fail either test are dropped silently.
  void Put(int x, int y, uint32_t colour) {
    if (x < clip_[0] || y < clip_[1] || x > clip_[2] || y > clip_[3]) return;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    rgb_[y * width_ + x] = colour;
  }

  void Fill(int left, int top, int right, int bottom, uint32_t colour) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Put(x, y, colour);
  }

  void Frame(int left, int top, int right, int bottom, uint32_t colour) {
    for (int x = left; x <= right; ++x) Put(x, top, colour), Put(x, bottom, colour);
    for (int y = top; y <= bottom; ++y) Put(left, y, colour), Put(right, y, colour);
  }

  // Text with its top-left corner at (x, y); returns the pen x after it.
  int Text(const Font& font, std::string_view text, int x, int y, uint32_t colour) {
    return talvo::ForEachTextPixel(font, text, x, y, [&](int px, int py) { Put(px, py, colour); });
  }

  // The game's DrawTextInBox: nothing right of `right` or below `bottom`.
  void TextInBox(const Font& font, std::string_view text, int left, int top, int right, int bottom,
                 uint32_t colour) {
    // Only the right and bottom edges cut the text; left and top set just the pen's start, so a
    // glyph may reach left of its box. The clip is opened again afterwards, so later drawing is
    // not cut by this box.
    Clip(0, 0, right, bottom);
    Text(font, text, left, top, colour);
    NoClip();
  }

  void Draw(const Picture& pic, int left, int top, const uint32_t* palette) {
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        uint8_t c = pic.pixels[y * pic.width + x];
        // Transparent pixels are skipped before the palette is indexed, so what was drawn earlier
        // shows through. The palette must have an entry for each other colour number in the
        // picture.
        if (c != Picture::kTransparent) Put(left + x, top + y, palette[c]);
      }
  }

  // Rows first_row..last_row (inclusive) as a PNG, each pixel sx wide and sy tall.
  bool WritePng(const std::string& path, int sx, int sy, int first_row, int last_row) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The PNG structures and the file are released here before the failure is returned.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    // The size is given in enlarged pixels: a 640-wide canvas with sx 2 and sy 3, rows 0 to 349,
    // makes an image of 1280 x 1050. The row loop below must write exactly that many rows.
    png_set_IHDR(png, info, width_ * sx, (last_row - first_row + 1) * sy, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(width_ * sx * 3);
    for (int y = first_row; y <= last_row; ++y) {
      for (int x = 0; x < width_; ++x)
        for (int i = 0; i < sx; ++i) {
          // Each canvas pixel fills sx neighbouring RGB triples. With sx = 2, pixel x = 5 goes to
          // triples 10 and 11, which are bytes 30 to 35 of the row.
          uint32_t c = rgb_[y * width_ + x];
          row[(x * sx + i) * 3 + 0] = c >> 16;
          row[(x * sx + i) * 3 + 1] = (c >> 8) & 0xFF;
          row[(x * sx + i) * 3 + 2] = c & 0xFF;
        }
      for (int i = 0; i < sy; ++i) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a write that fails only now, as on a full disk,
    // also counts as a failure.
    return std::fclose(f) == 0;
  }

 private:
  int width_, height_;
  std::vector<uint32_t> rgb_;
  // The initial clip is the whole canvas. It reads width_ and height_, so it must stay declared
  // after them: members are initialised in the order of their declaration.
  std::array<int, 4> clip_{0, 0, width_ - 1, height_ - 1};
};

// The "Sorry" window of a missing data file, drawn as the game draws it (window at (176,56)).
void SorryWindow(Canvas& c, int top) {
  // Palette register values by colour number, turned into RGB below. Number 1, the backdrop, is
  // register value 0x30, which gives 0x555500, while 15 is 0x3F, full white. The skull is drawn
  // through the same palette.
  const int regs[16] = {0,    0x30, 0x3F, 0x0E, 4,    5,    6,    7,
                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  uint32_t pal[16];
  for (int i = 0; i < 16; ++i) pal[i] = EgaRegisterColour(regs[i]);
  c.Fill(0, top, 639, top + 349, pal[1]);
  const int wx = 176, wy = top + 56;
  c.Fill(wx, wy, 479, top + 287, pal[15]);
  c.Frame(wx, wy, 479, top + 287, pal[0]);
  c.Frame(wx + 1, wy + 1, 478, top + 286, pal[0]);
  c.Fill(wx + 4, wy + 2, wx + 299, wy + 34, pal[3]);
  c.Fill(wx + 4, wy + 35, wx + 299, wy + 36, pal[0]);
  const Font& bold18 = *talvo::FindFont("Helv 18pt Bold");
  // The black copy goes first and the white one lands a pixel further right and down, leaving
  // black showing along the upper left edges of the letters.
  c.TextInBox(bold18, "Sorry", wx + 112, wy + 13, wx + 203, wy + 27, pal[0]);
  c.TextInBox(bold18, "Sorry", wx + 113, wy + 14, wx + 204, wy + 28, pal[15]);
  c.Draw(*talvo::FindPicture("skull"), wx + 108, wy + 44, pal);
  const Font& narrow = *talvo::FindFont("Helv Narrow 8pt");
  const char* lines[] = {"This copy of Talvo v2.0 is missing an important file",
                         "that is needed to play the game.",
                         "The missing file is:",
                         "",
                         "",
                         "",
                         "Please get in touch with whoever supplied",
                         "this game to you and ask for a complete",
                         "copy of it.",
                         "",
                         "This program will now abort!  Bye for now!"};
  // The text advances by the font's own line height, and the three empty strings leave the gap for
  // the file name. That name is drawn at a fixed place below, so it does not move if the line
  // height changes.
  int y = wy + 112;
  for (const char* l : lines) {
    c.Text(narrow, l, wx + 13, y, pal[0]);
    y += narrow.line_height;
  }
  c.Text(*talvo::FindFont("Helv Bold 16"), "TALVO.SNG", wx + 87, wy + 146, pal[0]);
}

// The opening lines and the welcome screen's title and texts.
void OpeningAndWelcome(Canvas& c, int top) {
  c.Fill(0, top, 639, top + 349, kEga[15]);
  const Font& ole = *talvo::FindFont("Old English 24");
  c.TextInBox(ole, "KVL Software", 223, top + 84, 461, top + 101, kEga[0]);
  c.TextInBox(ole, "presents", 272, top + 107, 406, top + 124, kEga[0]);
  c.TextInBox(ole, "Talvo", 289, top + 131, 447, top + 146, kEga[0]);
  const Font& narrow = *talvo::FindFont("Helv Narrow 8pt");
  c.TextInBox(narrow, "Version 2.0", 279, top + 153, 437, top + 168, kEga[0]);
  c.TextInBox(narrow, "PRESS [ESC] OR YOUR RETURN KEY TO STOP", 225, top + 288, 503, top + 305,
              kEga[0]);

  // Welcome title band, drawn like DrawShadowedTitle, and the lines under it.
  c.Fill(108, top + 190, 531, top + 221, kEga[2]);
  const Font& gil = *talvo::FindFont("Gilligan 18 N");
  const int bl = 247, bt = top + 196, br = 406, bb = top + 219;
  // Black is offset one pixel down and right, white one pixel up and left, and the grey face comes
  // last. The face must be last to cover the middle of both, so that only their edges remain as
  // shadow and highlight. The box moves with each copy.
  c.TextInBox(gil, "W E L C O M E", bl + 1, bt + 1, br + 1, bb + 1, kEga[0]);
  c.TextInBox(gil, "W E L C O M E", bl - 1, bt - 1, br - 1, bb - 1, kEga[15]);
  c.TextInBox(gil, "W E L C O M E", bl, bt, br, bb, kEga[8]);
  const Font& kvl = *talvo::FindFont("KVLSystem GU 8");
  c.Text(kvl, "Welcome to Talvo.  In addition to spectacular graphics, this game", 127, top + 226,
         kEga[0]);
  c.Text(*talvo::FindFont("Draftman 12 B"), "KVL Software  HELP IS NOW SET TO OFF! 1234", 127,
         top + 244, kEga[0]);
  c.Text(narrow, "Talvo v2.0 - (c) KVL Software - All rights reserved", 127, top + 262, kEga[0]);
  // The wager title in its box (119,20)-(419,42), embossed like TitleText.
  const Font& beach = *talvo::FindFont("Beach 18 B");
  const char* title = "S E L E C T  W A G E R  A N D  T I C K E T S";
  c.Fill(100, top + 2, 440, top + 46, kEga[7]);
  c.TextInBox(beach, title, 120, top + 21, 420, top + 43, kEga[0]);
  c.TextInBox(beach, title, 118, top + 19, 418, top + 41, kEga[15]);
  c.TextInBox(beach, title, 119, top + 20, 419, top + 42, kEga[8]);
  const Font& h12 = *talvo::FindFont("Helv Normal 12");
  c.TextInBox(h12, "SELECT FROM THE OPTIONS LISTED BELOW", 118, top + 50, 620, top + 60, kEga[5]);
  const Font& h8 = *talvo::FindFont("Helv Normal 8");
  c.TextInBox(h8, "S C O R E", 139, top + 64, 234, top + 72, kEga[5]);
  c.TextInBox(h8, "C H A N G E  C O L O R S", 409, top + 64, 596, top + 72, kEga[5]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font-sample OUT.png\n");
    return 2;
  }
  const Font& sys = talvo::SystemFont();
  const std::string sample = "The quick brown fox 0123456789 $1,234.50";

  // Height of the font part first.
  int height = 4;
  // This sum must match the steps of y in the drawing loop below. Each font takes an info line
  // plus 2, a sample line and a gap of 6; the system font adds 76 for its table of 8 rows of 9
  // pixels, and one font has a second sample line. Too small a sum would run the fonts into the
  // pictures.
  for (const Font* f : talvo::AllFonts())
    height += sys.line_height + 2 + f->line_height + 6 + (f == &sys ? 8 * 9 + 4 : 0) +
              (f->name == "KVLSystem GU 8" ? f->line_height : 0);
  int pictures_top = height;
  for (const Picture* p : talvo::AllPictures()) height += p->height + sys.line_height + 8;
  // Each of the two screens is 350 rows tall; the step of 354 leaves 4 white rows between them.
  const int sorry_top = height + 4, opening_top = sorry_top + 354;
  height = opening_top + 350;

  Canvas c(640, height);
  int y = 4;
  for (const Font* f : talvo::AllFonts()) {
    int sum = 0, n = 0;
    // Codes without a glyph count in neither the sum nor the number, and a font with none of these
    // codes shows an average of 0.
    for (int code = 0x20; code < 0x7F; ++code)
      if (const talvo::Glyph* g = f->Find(code)) sum += g->advance, ++n;
    char info[160];
    std::snprintf(info, sizeof info, "%s: ascent %d, descent %d, line %d, average advance %.2f",
                  std::string(f->name).c_str(), f->ascent, f->descent, f->line_height,
                  n ? double(sum) / n : 0.0);
    c.Text(sys, info, 4, y, kEga[1]);
    y += sys.line_height + 2;
    const int w = c.Text(*f, sample, 4, y, kEga[0]);
    // The first drawing of the sample was needed to learn its width. The dots are laid over it,
    // and the text is then drawn again so that they do not cover the letters.
    for (int x = 4; x < w; x += 2) c.Put(x, y + f->ascent, kEga[12]);  // the baseline, dotted
    c.Text(*f, sample, 4, y, kEga[0]);
    y += f->line_height;
    if (f->name == "KVLSystem GU 8") {
      // A \x escape takes in as many hex digits as follow it, so each code here is followed by a
      // space or by a letter that is not a hex digit.
      c.Text(*f, "\xDA 2  \xDB 3  \xDC Queen  \xDD Ace  \xB3icket 1  \xE6 \xE6 You Lost \xE6 \xE6",
             4, y, kEga[0]);
      y += f->line_height;
    }
    // This compares addresses, so the table appears only if AllFonts lists the same object that
    // SystemFont returns.
    if (f == &sys) {
      for (int code = 0; code < 256; ++code) {
        char ch = static_cast<char>(code);
        // The view is given a length of 1 so that code 0 is drawn too and not taken as an end of
        // string. Code 65 falls in column 1, row 2, at x = 14 and y + 20.
        c.Text(sys, std::string_view(&ch, 1), 4 + (code % 32) * 10, y + 2 + (code / 32) * 9,
               kEga[0]);
      }
      y += 8 * 9 + 4;
    }
    y += 6;
  }
  y = pictures_top;
  for (const Picture* p : talvo::AllPictures()) {
    c.Text(sys,
           std::string(p->name) + " " + std::to_string(p->width) + " x " +
               std::to_string(p->height) + " (on white and on grey)",
           4, y, kEga[1]);
    y += sys.line_height + 2;
    // The ground is 8 wider and 4 taller than the picture, which leaves margins of 4 at the sides
    // and 2 above and below. The frame lies one pixel outside it, and the grey copy to the right
    // has the same margins.
    c.Fill(4, y, 4 + p->width + 7, y + p->height + 3, kEga[15]);
    c.Frame(3, y - 1, 4 + p->width + 8, y + p->height + 4, kEga[9]);
    c.Draw(*p, 8, y + 2, kEga);
    c.Fill(p->width + 20, y, 2 * p->width + 27, y + p->height + 3, kEga[7]);
    c.Draw(*p, p->width + 24, y + 2, kEga);
    y += p->height + 6;
  }
  SorryWindow(c, sorry_top);
  OpeningAndWelcome(c, opening_top);
  // The whole sample, and the same again cut into pages of one screen's height each
  // (OUT-1.png, OUT-2.png, ...), which are easier to look at.
  std::string out = argv[1];
  bool ok = c.WritePng(out, 2, 3, 0, height - 1);
  // "a.png" gives the stem "a", while a name without that ending, or one that is only ".png", is
  // kept whole.
  std::string stem = out.size() > 4 && out.ends_with(".png") ? out.substr(0, out.size() - 4) : out;
  // The last page may be shorter: a height of 800 gives rows 0 to 349, 350 to 699 and 700 to 799.
  // The first failed write ends the loop.
  for (int page = 0; ok && page * 350 < height; ++page)
    ok = c.WritePng(stem + "-" + std::to_string(page + 1) + ".png", 2, 3, page * 350,
                    std::min(height, (page + 1) * 350) - 1);
  if (!ok) {
    std::fprintf(stderr, "font-sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
