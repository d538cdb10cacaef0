// Small text helpers that assetc's readers and its writer share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::assetc {

// The words of `s`, separated by blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view s);

// A whole decimal number, an optional '+' before it; nullopt for anything else.
std::optional<int> ToInt(std::string_view s);

// A character code as the game writes it: "0x41".
std::string Hex2(int code);

}  // namespace talvo::assetc
