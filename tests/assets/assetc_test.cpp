// assetc's readers: what a good font or picture becomes, and that every fault in one is refused
// with the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "bdf_reader.h"
#include "cpp_writer.h"
#include "xpm_reader.h"

namespace talvo::assetc {
namespace {

// Ends every entry with a newline, so entry i of the vector becomes line i + 1 of the text. An
// entry that itself holds "\n" becomes two lines, which some fault cases use to insert a line.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A two-glyph font: "A" (code 0x41) 3 x 4 and an empty space.
std::vector<std::string> GoodBdf() {
  // The trailing numbers are the 1-based lines that the fault table refers to, so adding or
  // removing a line here shifts every case after it. The bitmap rows hold their pixels from the
  // top bit down: at width 3, 40 is ".#.", A0 is "#.#" and E0 is "###", which together draw the A.
  return {
      "STARTFONT 2.1",                                                 // 1
      "COMMENT a test font",                                           // 2
      "FONT -Talvo-Test-Medium-R-Normal--6-60-75-75-P-40-Talvo-Game",  // 3
      "SIZE 6 75 75",                                                  // 4
      "FONTBOUNDINGBOX 4 6 0 -1",                                      // 5
      "STARTPROPERTIES 4",                                             // 6
      "TALVO_NAME \"Test \"\"6\"\"\"",                                 // 7
      "FONT_ASCENT 5",                                                 // 8
      "FONT_DESCENT 1",                                                // 9
      "COPYRIGHT \"ours\"",                                            // 10
      "ENDPROPERTIES",                                                 // 11
      "CHARS 2",                                                       // 12
      "STARTCHAR A",                                                   // 13
      "ENCODING 65",                                                   // 14
      "SWIDTH 666 0",                                                  // 15
      "DWIDTH 4 0",                                                    // 16
      "BBX 3 4 0 0",                                                   // 17
      "BITMAP",                                                        // 18
      "40",                                                            // 19
      "A0",                                                            // 20
      "E0",                                                            // 21
      "A0",                                                            // 22
      "ENDCHAR",                                                       // 23
      "STARTCHAR space",                                               // 24
      "ENCODING 32",                                                   // 25
      "DWIDTH 3 0",                                                    // 26
      "BBX 0 0 0 0",                                                   // 27
      "BITMAP",                                                        // 28
      "ENDCHAR",                                                       // 29
      "ENDFONT",                                                       // 30
  };
}

TEST(AssetcBdf, ReadsGlyphsAndMetrics) {
  FontData f = ParseBdf(Join(GoodBdf()), "test.bdf");
  // Inside a quoted property a doubled quote stands for one quote, so "Test ""6""" is read as Test
  // "6".
  EXPECT_EQ(f.name, "Test \"6\"");
  EXPECT_EQ(f.ascent, 5);
  EXPECT_EQ(f.descent, 1);
  // The good font has no DEFAULT_CHAR line, and -1 is how that shows.
  EXPECT_EQ(f.default_char, -1);
  const GlyphData& a = f.glyphs[0x41];
  ASSERT_TRUE(a.present);
  EXPECT_EQ(a.advance, 4);
  EXPECT_EQ(a.width, 3);
  EXPECT_EQ(a.height, 4);
  // One byte per row, top row first, since three pixels fit in a single byte.
  EXPECT_EQ(a.bits, (std::vector<uint8_t>{0x40, 0xA0, 0xE0, 0xA0}));
  EXPECT_TRUE(f.glyphs[0x20].present);
  EXPECT_TRUE(f.glyphs[0x20].bits.empty());
  EXPECT_EQ(f.glyphs[0x20].advance, 3);
  // Counts over the whole glyph table, so a glyph stored under a stray code would fail here even
  // though both wanted ones are right.
  int present = 0;
  for (const GlyphData& g : f.glyphs) present += g.present;
  EXPECT_EQ(present, 2);
}

TEST(AssetcBdf, AcceptsCrLfAndBlankLinesBetweenEntries) {
  std::string text;
  // The extra blank line goes just after ENDCHAR and ENDPROPERTIES, that is between entries and
  // not inside a glyph or the property list.
  for (const std::string& l : GoodBdf())
    text += l + (l == "ENDCHAR" || l == "ENDPROPERTIES" ? "\r\n\r\n" : "\r\n");
  EXPECT_EQ(ParseBdf(text, "crlf.bdf").glyphs[0x41].bits,
            (std::vector<uint8_t>{0x40, 0xA0, 0xE0, 0xA0}));
}

TEST(AssetcBdf, WideGlyphsUseTwoBytesPerRow) {
  std::vector<std::string> l = GoodBdf();
  l[16] = "BBX 10 4 0 0";
  // The font box has to grow along with the glyph; a 10-pixel glyph in the old 4-pixel box would
  // be refused as outside the FONTBOUNDINGBOX.
  l[4] = "FONTBOUNDINGBOX 10 6 0 -1";
  // Ten pixels need two bytes: FFC0 has its top ten bits set, a full row, and 8040 has the first
  // and the tenth, the two sides of a hollow box.
  l[18] = "FFC0";
  l[19] = "8040";
  l[20] = "8040";
  l[21] = "FFC0";
  FontData f = ParseBdf(Join(l), "wide.bdf");
  EXPECT_EQ(f.glyphs[0x41].bits,
            (std::vector<uint8_t>{0xFF, 0xC0, 0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0}));
}

// Each case changes the good font (line numbers from 1) and names the line and fault expected.
struct BdfFault {
  // Also becomes the test's name once its punctuation and spaces are replaced, so it must be
  // unique within the table.
  const char* what;
  int line;                 // which line to change (1-based); 0 = none
  const char* replacement;  // nullptr = delete the line
  int error_line;
  // A part of the message that must appear, not the whole of it.
  const char* message;
};

// Cases print by what they are in test listings.
void PrintTo(const BdfFault& c, std::ostream* os) {
  *os << c.what;
}

class AssetcBdfFaults : public testing::TestWithParam<BdfFault> {};

// Applies one change to a fresh copy of the good font, so the reported fault can come from that
// change alone.
TEST_P(AssetcBdfFaults, AreRefusedWithFileLineAndReason) {
  const BdfFault& c = GetParam();
  std::vector<std::string> l = GoodBdf();
  if (c.line > 0) {
    if (c.replacement)
      l[c.line - 1] = c.replacement;
    else
      l.erase(l.begin() + (c.line - 1));
  }
  try {
    ParseBdf(Join(l), "fonts/bad.bdf");
    // FAIL ends the test when the parser accepts the text. An exception of another type is not
    // caught below, and GoogleTest reports it as a failure too.
    FAIL() << "accepted: " << c.what;
  } catch (const AssetError& e) {
    std::string msg = e.what();
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the file and line.
    EXPECT_EQ(msg.rfind("fonts/bad.bdf:" + std::to_string(c.error_line) + ": ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AssetcBdfFaults,
    testing::Values(
        BdfFault{"not a BDF", 1, "STARTFONT 3.0", 1, "version 2.1"},
        BdfFault{"no game name", 7, "X_NAME \"Test\"", 12, "TALVO_NAME"},
        BdfFault{"name not quoted", 7, "TALVO_NAME Test", 7, "TALVO_NAME must be a quoted"},
        BdfFault{"no ascent", 8, "X_ASCENT 5", 12, "FONT_ASCENT"},
        BdfFault{"property count", 6, "STARTPROPERTIES 5", 11, "5 announced"},
        BdfFault{"code above 255", 14, "ENCODING 300", 14, "encoding 300"},
        BdfFault{"unencoded glyph", 14, "ENCODING -1", 14, "encoding -1"},
        BdfFault{"code twice", 25, "ENCODING 65", 28, "0x41 given twice"},
        BdfFault{"short row", 20, "A", 20, "must have 2 hex digits"},
        BdfFault{"not hex", 20, "AG", 20, "not hexadecimal"},
        BdfFault{"ink right of width", 21, "F0", 21, "right of the glyph's width 3"},
        BdfFault{"row missing", 22, nullptr, 22,
                 "row 4 must have 2 hex digits for width 3, "
                 "found \"ENDCHAR\""},
        BdfFault{"row too many", 22, "A0\nA0", 23, "expected ENDCHAR after 4 bitmap rows"},
        BdfFault{"above ascent", 17, "BBX 3 4 0 2", 18, "reaches 6 rows above the baseline"},
        BdfFault{"outside the font box", 17, "BBX 3 4 2 0", 18, "outside the FONTBOUNDINGBOX"},
        BdfFault{"no DWIDTH", 16, nullptr, 17, "no DWIDTH"},
        BdfFault{"vertical writing", 16, "DWIDTH 4 2", 16, "only horizontal"},
        BdfFault{"unknown glyph keyword", 15, "WIDTH 4", 15, "unexpected WIDTH"},
        BdfFault{"too few glyphs", 12, "CHARS 3", 30, "ENDFONT after 2 glyphs"},
        BdfFault{"too many glyphs", 12, "CHARS 1", 24, "more glyphs than CHARS 1"},
        BdfFault{"no ENDFONT", 30, nullptr, 29, "file ends where ENDFONT"},
        BdfFault{"junk after the end", 30, "ENDFONT\nJUNK", 31, "text after ENDFONT"},
        BdfFault{"default char missing", 10, "DEFAULT_CHAR 66", 30, "DEFAULT_CHAR 0x42"}),
    [](const testing::TestParamInfo<BdfFault>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "not a BDF"
      // becomes "not_a_BDF". Two descriptions that differ only in punctuation would collide.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(AssetcBdf, GlyphBelowTheDescentIsRefused) {
  std::vector<std::string> l = GoodBdf();
  // Needs two changes at once, which the one-line fault table can't express. The font box is
  // lowered to -3 so that a glyph starting at -2 still fits inside it, leaving FONT_DESCENT 1 as
  // the limit that is broken.
  l[4] = "FONTBOUNDINGBOX 4 8 0 -3";
  l[16] = "BBX 3 4 0 -2";
  try {
    ParseBdf(Join(l), "low.bdf");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_STREQ(e.what(),
                 "low.bdf:18: glyph A (0x41) reaches 2 rows below the baseline; FONT_DESCENT is 1");
  }
}

// ---------------------------------------------------------------------------------------------

std::vector<std::string> GoodXpm() {
  // The values line reads 4 wide, 2 high, 4 colours, 2 characters per pixel, so each pixel row is
  // 8 characters long. Two spaces are the key of the transparent colour, so the spaces within the
  // rows matter. The last colour also has an "m" entry, which the reader must pass over to reach
  // "c".
  return {
      "/* XPM */",                         // 1
      "static char *tiny[] = {",           // 2
      "/* width height colours chars */",  // 3
      "\"4 2 4 2\",",                      // 4
      "\"   c None\",",                    // 5
      "\"bk c #000000\",",                 // 6
      "\"bl c #0000aa\",",                 // 7
      "\"wh m white c #FFFFFF\",",         // 8
      "\"  bkblwh\",",                     // 9
      "\"whwhbk  \"",                      // 10
      "};",                                // 11
  };
}

TEST(AssetcXpm, ReadsColourNumbersAndTransparency) {
  PictureData p = ParseXpm(Join(GoodXpm()), "pictures/tiny.xpm");
  EXPECT_EQ(p.name, "tiny");
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 2);
  // Row 1, "  bkblwh", gives transparent, 0, 1, 15 and row 2, "whwhbk  ", gives 15, 15, 0,
  // transparent. The colours are written in both lower and upper case hex, and both must match the
  // palette.
  EXPECT_EQ(p.pixels,
            (std::vector<uint8_t>{kTransparentPixel, 0, 1, 15, 15, 15, 0, kTransparentPixel}));
}

TEST(AssetcXpm, MapsEverySixteenColourToItsNumber) {
  std::string text = "/* XPM */\nstatic const char * const all[] = {\n\"16 1 16 1\",\n";
  std::string row;
  // Gives palette entry i the letter 'a' + i and puts the letters in order into a single row, so
  // pixel i must come back as i. Two equal palette entries would make this fail.
  for (int i = 0; i < 16; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "\"%c c #%06X\",\n", 'a' + i, kEgaPalette[i]);
    text += line;
    row += static_cast<char>('a' + i);
  }
  text += "\"" + row + "\"};\n";
  PictureData p = ParseXpm(text, "all.xpm");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p.pixels[i], i);
}

struct XpmFault {
  const char* what;
  // Must be 1 or more: unlike the BDF cases, there is no 0 for leaving the text as it is.
  int line;
  const char* replacement;
  int error_line;
  const char* message;
};

// GoogleTest finds this through the type's namespace, so it has to stay beside XpmFault; without
// it, listings would show the struct's raw bytes.
void PrintTo(const XpmFault& c, std::ostream* os) {
  *os << c.what;
}

class AssetcXpmFaults : public testing::TestWithParam<XpmFault> {};

TEST_P(AssetcXpmFaults, AreRefusedWithFileLineAndReason) {
  const XpmFault& c = GetParam();
  std::vector<std::string> l = GoodXpm();
  // A null replacement deletes the line, moving the later ones up by one.
  if (c.replacement)
    l[c.line - 1] = c.replacement;
  else
    l.erase(l.begin() + (c.line - 1));
  try {
    ParseXpm(Join(l), "pictures/bad.xpm");
    FAIL() << "accepted: " << c.what;
  } catch (const AssetError& e) {
    std::string msg = e.what();
    EXPECT_EQ(msg.rfind("pictures/bad.xpm:" + std::to_string(c.error_line) + ": ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AssetcXpmFaults,
    testing::Values(
        XpmFault{"no XPM mark", 1, "/* picture */", 1, "must begin with /* XPM */"},
        XpmFault{"not a declaration", 2, "char tiny = {", 2, "static char *name[]"},
        XpmFault{"colour not in the palette", 7, "\"bl c #0000ab\",", 7,
                 "#0000ab is not one of the 16 EGA palette colours"},
        XpmFault{"colour by name", 7, "\"bl c blue\",", 7, "blue is not one of"},
        XpmFault{"no c key", 8, "\"wh m white\",", 8, "has no c value"},
        XpmFault{"unknown key", 8, "\"wh x #FFFFFF\",", 8, "unknown colour key \"x\""},
        XpmFault{"key twice", 8, "\"bl c #FFFFFF\",", 8, "\"bl\" defined twice"},
        XpmFault{"short row", 10, "\"whwhbk\"", 10, "row 2 has 6 characters, expected 8"},
        XpmFault{"undefined pixel", 9, "\"  bkblxx\",", 9, "row 1, column 4: pixel \"xx\""},
        XpmFault{"row missing", 10, nullptr, 9, "expected 7 strings"},
        XpmFault{"bad values", 4, "\"4 two 4 2\",", 4, "\"two\" is not a positive number"},
        XpmFault{"extensions", 4, "\"4 2 4 2 XPMEXT\",", 4, "extensions are not supported"},
        XpmFault{"missing comma", 9, "\"  bkblwh\"", 10, "expected , or }"},
        XpmFault{"unclosed string", 9, "\"  bkblwh,", 9, "string not closed"},
        XpmFault{"no end", 11, nullptr, 11, "before the closing };"},
        XpmFault{"text after the end", 11, "}; int x;", 11, "text after the closing };"}),
    [](const testing::TestParamInfo<XpmFault>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// ---------------------------------------------------------------------------------------------

TEST(AssetcGenerate, NeedsTheSystemFontAndUniqueNames) {
  FontData a = ParseBdf(Join(GoodBdf()), "a.bdf");
  // The copy differs only in its file, so the two fonts clash by name, and the message must point
  // to the file that had the name first.
  FontData b = a;
  b.file = "b.bdf";
  try {
    GenerateCpp({a, b}, {}, "Test \"6\"");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("also used by a.bdf"), std::string::npos) << e.what();
  }
  try {
    // The third argument names the system font, which must be among the fonts given; here the only
    // one is Test "6".
    GenerateCpp({a}, {}, "System 8x8");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("\"System 8x8\""), std::string::npos) << e.what();
  }
  PictureData p = ParseXpm(Join(GoodXpm()), "x/tiny.xpm");
  // The same picture name from two folders is still a clash.
  PictureData q = p;
  q.file = "y/tiny.xpm";
  EXPECT_THROW(GenerateCpp({a}, {p, q}, "Test \"6\""), AssetError);
  // A good set: the tables name the font (its quotes escaped) and the picture.
  std::string cpp = GenerateCpp({a}, {p}, "Test \"6\"");
  // The generated source must hold the name as a C++ literal, with a backslash before each inner
  // quote.
  EXPECT_NE(cpp.find("\"Test \\\"6\\\"\""), std::string::npos);
  EXPECT_NE(cpp.find("\"tiny\", 4, 2"), std::string::npos);
  // The system font is returned by its place in the list, and the only font given is number 0.
  EXPECT_NE(cpp.find("const Font& SystemFont() { return kFont0; }"), std::string::npos);
}

}  // namespace
}  // namespace talvo::assetc
