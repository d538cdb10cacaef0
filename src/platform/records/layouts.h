// The record layouts of the game's two data files.
//
// TALVO.DAT, the settings layout: record 1 holds the saved bankroll, sound and help settings and
// the first color scheme; every record holds one color scheme (name and five EGA color values).
// TALVO.SNG, the song layout: one note per record.
#pragma once

#include "platform/records/record_file.h"

namespace talvo {

// Fields of the settings layout, in field-table order.
inline constexpr int kFieldCName = 0;        // C_NME: text of 22 bytes, the scheme's name
inline constexpr int kFieldCNum = 1;         // C_NUM: 5 x int16, the scheme's color values
inline constexpr int kFieldSre = 2;          // SRE: real, the bankroll in dollars
inline constexpr int kFieldSound = 3;        // SOUND: int16, 0 = sound on, 1 = off
inline constexpr int kFieldHelp = 4;         // HELP: int16, 0 = help tips on, 1 = off
inline constexpr int kSchemeNameBytes = 22;  // at most 21 characters and the terminator
inline constexpr int kSchemeColors = 5;

// Fields of the song layout. The frequency is field 1 but sits in bytes 2-3 of the record; the
// duration is field 2 and sits in bytes 0-1.
inline constexpr int kFieldFreq = 0;      // tone frequency in Hz
inline constexpr int kFieldDuration = 1;  // tone length in milliseconds

const RecordLayout& SettingsLayout();  // title "TALVO SETTINGS", 44-byte records
const RecordLayout& SongLayout();      // title "TALVO SONG", 4-byte records

// The game's own rules for its two files, beyond what makes a valid record file: the song holds at
// least the kSongNotes notes the opening plays (the win fanfare is its last four), and TALVO.DAT
// holds record 1, whose bankroll SRE is a number (not NaN, not infinite). A file that breaks one is
// damaged: the game will not play with it and talvo-data will not make it. Files of other layouts
// have no such rules. On failure the rule broken, in words, in `why`.
inline constexpr int32_t kSongNotes = 142;
bool KeepsGameRules(const RecordLayout& layout, const std::vector<std::vector<uint8_t>>& records,
                    std::string* why = nullptr);
// The same for an open file.
bool KeepsGameRules(const RecordFile& file, std::string* why = nullptr);

}  // namespace talvo
