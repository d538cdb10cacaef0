// Where the desktop program keeps TALVO.DAT and TALVO.SNG.
//
// - Chosen: --data-dir DIR, used as it is (never made, never filled).
// - Portable: the program's own folder, when it holds TALVO.DAT and both can be written (a build's
//   bin folder, a copy unpacked anywhere).
// - Installed: otherwise $XDG_DATA_HOME/talvo ($HOME/.local/share/talvo when XDG_DATA_HOME is not
//   an absolute path). The first start makes it (mode 0700) and copies in the shipped files from
//   the installation's share folder: PREFIX/share/games/talvo for a program in PREFIX/games.
//
// Choosing only looks (what --help shows); PrepareDataFolder makes and fills an installed folder
// on its first start. In the folder the game then keeps its own rules: a missing or damaged file is
// reported and left alone, never replaced from the shipped ones.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvo {

inline constexpr const char* kDataFileNames[] = {"TALVO.DAT", "TALVO.SNG"};
// How long a start that finds its folder half filled waits for the start filling it.
inline constexpr int kFillLockWaitMs = 10'000;

struct DataFolder {
  enum class Kind { kChosen, kPortable, kInstalled, kNone };
  Kind kind = Kind::kNone;
  std::filesystem::path path;  // absolute; empty for kNone
  std::string why_none;        // kNone: why there is no folder to use
  // kInstalled: where the shipped files are looked for, in order (the first folder that holds one
  // of them gives both).
  std::vector<std::filesystem::path> shipped;
};

// What the choice depends on, gathered by the program (tests give their own).
struct DataFolderInputs {
  std::optional<std::filesystem::path> chosen;  // --data-dir
  std::filesystem::path program_dir;            // the folder of the running program
  std::string xdg_data_home;                    // $XDG_DATA_HOME, empty when not set
  std::string home;                             // $HOME (or the account's home), empty when unknown
  std::vector<std::filesystem::path> shipped;   // where an installation keeps the shipped files
  // Whether the program may write there; access(W_OK) when empty (root may write past the mode
  // bits, which is why tests give their own).
  std::function<bool(const std::filesystem::path&)> writable;
};

// The folder the running program is in (/proc/self/exe, else argv[0] made absolute).
std::filesystem::path ProgramDir(const char* argv0);

// The share folders of an installation the program may be part of: ../share/games/talvo from the
// program's folder (so an installation unpacked anywhere finds its own), then the one the build was
// configured to install into.
std::vector<std::filesystem::path> ShippedFolders(const std::filesystem::path& program_dir);

// The inputs for this process: its environment, the program's folder, access(W_OK).
DataFolderInputs ProcessDataFolderInputs(std::optional<std::filesystem::path> chosen,
                                         const char* argv0);

// Which folder the game uses now. Only looks: nothing is made or changed.
DataFolder ChooseDataFolder(const DataFolderInputs& inputs);

// How --help names the folder: "the/path (installed)" and the like.
std::string DescribeDataFolder(const DataFolder& folder);

// Makes an installed folder that is not there yet (missing parents too, the folder itself 0700)
// and copies in the shipped files when it holds neither data file; nothing for the other kinds.
// Never replaces a file. The fill holds a lock on the folder (flock), and a start that finds the
// folder without both files takes it before it looks, so that two first starts at once each see
// both files or neither: the second waits for the first's fill (at most kFillLockWaitMs).
// False with the reason when the folder cannot be made, a copy fails, or the lock cannot be had;
// `note` gets a line for the player when no shipped file was found to copy.
bool PrepareDataFolder(const DataFolder& folder, std::string* why, std::string* note);

// Called, when set, by a fill once its temporaries are written, before they take their names.
extern void (*FillHookForTests)();

// Removes from the folder the temporaries of TALVO.SNG that a fill killed half-way left
// ("TALVO.SNG.tmp." and six letters or digits): regular files only, never through a link, and only
// under the fill's lock, so never one another start is writing; when another start holds the lock,
// they are left for a later one. Any kind of folder. (TALVO.DAT's temporaries, a fill's among them,
// are cleared by the next save, under the saves' own lock.)
void RemoveLeftFillTemporaries(const std::filesystem::path& folder);

}  // namespace talvo
