// Start-up and shutdown: the program's entry procedure.
#pragma once

#include <filesystem>

#include "platform/backend.h"
#include "state/game.h"

namespace talvo {

// Runs the whole program on a backend, with its data files in game_dir. Returns the exit code (0 on
// every path of the game). ScriptEnded from the headless backend passes through unhandled.
int RunTalvo(Backend& backend, const std::filesystem::path& game_dir);

// The entry procedure itself, on a Game already set up.
void StartUp(Game& g);

// The window that names a missing data file.
void MissingFileAbort(Game& g, const Text& FileName);

}  // namespace talvo
