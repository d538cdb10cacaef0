// Setting the directory date and time of a data file: open it by name, stamp it, close it. The game
// stamps TALVO.SNG and TALVO.DAT with 1 August 1993 08:00:00 when the player quits.
//
// The files are the game's own, in its directory (Runtime::GameDir()). A handle is a small number
// of ours (5 and up, as DOS gave them) naming an open file in the procedures' memory
// (ProcMemory::dos_files).
#pragma once

#include <cstdint>

#include "procs/proc_context.h"
#include "values/value_rules.h"

namespace talvo {

// What a handle variable holds when no file could be opened into it.
inline constexpr int16_t kNoDosHandle = -1;

// Opens the named file for mode 1 reading, 2 writing, 3 reading and writing. The handle is made
// invalid first, so a failed open never leaves an old handle to be stamped or closed later.
// status: 1 opened (handle written); 2 file not found, or any error but the next two; 3 access
// denied (also a directory or a read-only file system); 4 too many open files.
void FileOpenDos(ProcContext ctx, const Text& name, int16_t& handle, int16_t mode, uint8_t& status);

// Sets the open file's modification (and access) time to that moment in local time, seconds =
// 2 x two_seconds. The values are packed as DOS packs them (year - 1980 in 7 bits, month in 4, day
// in 5; hour in 5, minute in 6, two-second count in 5) and not checked otherwise.
// status: 1 done; 2 refused (year not in 1980..2107, a handle that names no open file, or the
// system would not set the time).
void FileSetStamp(ProcContext ctx, int16_t& handle, uint8_t& two_seconds, uint8_t& minute,
                  uint8_t& hour, uint8_t& day, uint8_t& month, int16_t& year, uint8_t& status);

// Closes the file. status: 1 closed; 3 error (also a handle that names no open file, which is left
// alone).
void FileCloseDos(ProcContext ctx, int16_t& handle, uint8_t& status);

}  // namespace talvo
