// The pointer the window and the web page draw over the frame at present time (never into it;
// the headless backend draws none): the game keeps its place, the backend its look.
#pragma once

namespace talvo {

// The pointer: a classic arrow with its hot spot at the tip (top-left), in screen pixels.
inline constexpr int kArrowWidth = 11;
inline constexpr int kArrowHeight = 17;
// '#' black outline, '.' white fill, ' ' transparent.
inline constexpr const char* kArrow[kArrowHeight] = {
    "#          ",  //
    "##         ",  //
    "#.#        ",  //
    "#..#       ",  //
    "#...#      ",  //
    "#....#     ",  //
    "#.....#    ",  //
    "#......#   ",  //
    "#.......#  ",  //
    "#........# ",  //
    "#.....#####",  //
    "#..#..#    ",  //
    "#.# #..#   ",  //
    "##  #..#   ",  //
    "     #..#  ",  //
    "     #..#  ",  //
    "      ##   ",  //
};

}  // namespace talvo
