// The program's entry procedure and its exit: bring up the screen, set up the game state, open the
// two data files, load the saved settings and colour scheme, run the game, and leave the display as
// DOS expects it (standard palette, black screen) with exit code 0 on every path.
#include "startup/startup.h"

#include <csignal>
#include <memory>
#include <string>

#include "flow/data_files.h"
#include "flow/opening.h"
#include "flow/sorry_window.h"
#include "flow/welcome.h"
#include "game/game_loop.h"
#include "options/color_schemes.h"
#include "platform/file_storage.h"
#include "platform/records/folder.h"
#include "platform/records/layouts.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"

namespace talvo {

namespace {

const std::array<int16_t, 16> kAbortPalette{0,    0x30, 0x3F, 0x0E, 4,    5,    6,    7,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// What the abort window says: a missing file, or one that is there but cannot be used.
constexpr const char* kMissingMessage =
    "This copy of Talvo v2.0 is missing an important file\r"
    "that is needed to play the game.\r"
    "The missing file is:\r"
    "\r"
    "\r"
    "\r"
    "Please ask whoever supplied this copy of the game\r"
    "for a complete copy, or copy the file back from\r"
    "the original disks.\r"
    "\r"
    "This program will now abort!  Bye for now!";

constexpr const char* kDamagedMessage =
    "This copy of Talvo v2.0 has a damaged file that\r"
    "is needed to play the game.\r"
    "The damaged file is:\r"
    "\r"
    "\r"
    "\r"
    "The file has been left exactly as it is.  Restore it\r"
    "from a backup, or ask whoever supplied this copy\r"
    "of the game for a fresh one.\r"
    "\r"
    "This program will now abort!  Bye for now!";

constexpr const char* kUnreadableMessage =
    "This copy of Talvo v2.0 cannot read a file that\r"
    "is needed to play the game.\r"
    "The file that cannot be read is:\r"
    "\r"
    "\r"
    "\r"
    "Check that the file and its folder may be read by\r"
    "you, then start the game again.  The file has been\r"
    "left exactly as it is.\r"
    "\r"
    "This program will now abort!  Bye for now!";

void FillScreen(Game& g, int color) {
  g.screen.FillRect(color, 0, 0, 640, 350);
}

// The "Sorry" window over a blue screen, naming the file in FileName, with the warning sound; it
// stays for five seconds and takes the screen back with it.
void FileAbortWindow(Game& g, const char* message, const Text& FileName) {
  SetEgaPalette(g.screen, kAbortPalette, g.s.core.PaletteStatus);
  FillScreen(g, 1);
  ShowSorryWindow(g, message, FileName, SorryWait{});
  FillScreen(g, 0);
  SetTextColor(g.screen, 0);
}

// Opens one data file; a file that is missing or cannot be used gets its window. True when the
// file is open and usable.
bool OpenDataFile(Game& g, RecordFile& file, uint8_t& status, const char* name,
                  const RecordLayout& layout) {
  const Text FileName(name);
  status = g.rt.OpenRecordFile(file, name, layout);
  // A file that breaks the game's own rules (a song too short for the opening and the fanfare, a
  // TALVO.DAT without record 1, a bankroll that is no number) is as damaged as one cut short: the
  // game cannot play with it, says so, and leaves it as it is.
  if (status == kRecordDone && !KeepsGameRules(file)) {
    g.rt.CloseRecordFile(file);
    status = kRecordDamaged;
  }
  switch (status) {
    case kRecordDone:
      return true;
    case kRecordNotFound:
      MissingFileAbort(g, FileName);
      return false;
    case kRecordDamaged:
      FileAbortWindow(g, kDamagedMessage, FileName);
      return false;
    default:
      FileAbortWindow(g, kUnreadableMessage, FileName);
      return false;
  }
}

// A folder that is not the player's own (another user's, or one that others may write in) is
// refused: its window names the folder and the reason, and the game ends, as it does for a missing
// file, having written nothing there. Whoever else may write in that folder could plant links,
// FIFOs or a lock that makes every save fail, or put a file of their own in TALVO.DAT's place; a
// session played there could be lost at Quit, so the player is told before playing one. True when
// refused.
bool RefuseFolderOfOthers(Game& g, const Folder& folder) {
  std::string why;
  if (CheckFolderIsPlayers(folder, "TALVO.DAT", &why)) return false;
  SetEgaPalette(g.screen, kAbortPalette, g.s.core.PaletteStatus);
  FillScreen(g, 1);
  NotPlayersFolderWindow(g, folder.Path().string(), why);
  FillScreen(g, 0);
  SetTextColor(g.screen, 0);
  return true;
}

void LoadSettings(Game& g) {
  GameState& s = g.s;
  s.draw.FirstShow = 1;
  s.core.SongRecordNo = g.rt.MoveToRecord(s.core.SongFile, RecordMove::First);
  g.rt.CreateList(s.help.TipShown, 5);

  s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::First);
  s.core.DatStatus = g.rt.ReloadRecord(s.core.DatFile);
  s.core.Bankroll = s.core.DatFile.GetReal(kFieldSre);
  s.core.StartBankroll =
      s.core.Bankroll;  // what "Recall" brings back, whatever the saves along the way
  s.core.SoundOff = s.core.DatFile.GetInt(kFieldSound);
  s.core.HelpOff = s.core.DatFile.GetInt(kFieldHelp);

  // The last record's scheme when the file holds six records or more, else the default one.
  s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::End);
  if (s.core.DatRecordNo > 6) {
    s.core.DatRecordNo = StoreLong(s.core.DatRecordNo - 1.0);
    s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::To, s.core.DatRecordNo);
    s.core.DatStatus = g.rt.ReloadRecord(s.core.DatFile);
    LoadSchemeColors(g);
  } else {
    s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::First);
    s.core.DatStatus = g.rt.ReloadRecord(s.core.DatFile);
    s.core.SchemeColor1 = 42;
    s.core.SchemeColor2 = 14;
    s.core.SchemeColor3 = 47;
    s.core.SchemeColor4 = 27;
    s.core.SchemeColor5 = 38;
    ApplySchemePalette(g);
  }
}

void Shutdown(Game& g) {
  FillScreen(g, 0);
  SetEgaPalette(g.screen, kStandardEgaPalette, g.s.core.PaletteStatus);
  SetDriverTextFlag(g.screen, 1);
  g.rt.Terminate();
}

}  // namespace

void MissingFileAbort(Game& g, const Text& FileName) {
  FileAbortWindow(g, kMissingMessage, FileName);
}

void StartUp(Game& g) {
  GameState& s = g.s;
  // The runtime takes the screen's geometry from the driver.
  const ScreenInfo info = g.screen.GetScreenInfo();
  s.core.ScreenRows = StoreInteger(info.rows);
  s.core.ScreenCols = StoreInteger(info.cols);
  s.core.ScreenWidth = StoreInteger(info.width);
  s.core.ScreenHeight = StoreInteger(info.height);
  s.core.ScreenColors = StoreInteger(info.colors);
  s.core.ScreenPlanes = StoreInteger(info.planes);

  g.screen.SetFrameStyle(0);
  g.screen.ClearScreen(0);

  FillScreen(g, 0);
  CreateLists(s);
  s.picker.ButtonCount = DeckSize;
  s.picker.FinishKey = -1;

  SetDriverTextFlag(g.screen, 2);
  // The files that are missing or cannot be used, and the folders refused: any one of them ends
  // the game before it starts.
  int16_t Scratch = 0;
  auto count_if = [&Scratch](bool refused) {
    if (refused) Scratch = StoreInteger(Scratch + 1.0);
  };

  // The folder is opened once, here, and must be the player's before anything is read from it.
  // One that cannot be opened at all is told by the files' own windows (a missing one when it is
  // not there).
  if (g.rt.OpenGameFolder() == kRecordDone && RefuseFolderOfOthers(g, g.rt.GameFolder())) {
    count_if(true);
  } else {
    count_if(!OpenDataFile(g, s.core.SongFile, s.core.SongOpenStatus, "TALVO.SNG", SongLayout()));
    count_if(!OpenDataFile(g, s.core.DatFile, s.core.DatOpenStatus, "TALVO.DAT", SettingsLayout()));
    // A TALVO.DAT that the player linked into another folder is saved there: that folder must be
    // the player's too.
    if (Scratch == 0 && s.core.DatFile.FileFolder().Path() != g.rt.GameFolder().Path())
      count_if(RefuseFolderOfOthers(g, s.core.DatFile.FileFolder()));
  }

  if (Scratch == 0) {
    LoadSettings(g);
    // A folder that will take no save is told now, once, not after a whole session at Quit.
    CheckSavesCanWork(g);
    s.draw.FirstShow = StoreInteger(s.draw.FirstShow + 1.0);
    RunWelcome(g);
    RunOpening(g);  // it ends with FirstShow 1
    // The game loop writes record 1 and closes both files when the player quits.
    PlayGame(g);
  } else {
    CloseDataFiles(g);
  }
  Shutdown(g);
}

int RunTalvo(Backend& backend, const std::filesystem::path& game_dir) {
  // A save past a file size limit fails with EFBIG and the player is told, as for a full disk;
  // the signal's default would end the game on the spot, the session's bankroll unsaved.
  std::signal(SIGXFSZ, SIG_IGN);
  Screen screen(backend);
  Runtime runtime(screen, game_dir);
  auto game = std::make_unique<Game>(runtime);
  // A program ended without warning keeps what quitting would have kept.
  struct KeepWhileRunning {
    FileStorage* storage;
    explicit KeepWhileRunning(Backend& b, Game& g) : storage(b.Storage()) {
      if (storage) storage->SetKeepOnSuddenEnd([&g] { KeepSettingsRecord(g); });
    }
    ~KeepWhileRunning() {
      if (storage) storage->SetKeepOnSuddenEnd({});
    }
    KeepWhileRunning(const KeepWhileRunning&) = delete;
    KeepWhileRunning& operator=(const KeepWhileRunning&) = delete;
  } keep(backend, *game);
  try {
    StartUp(*game);
  } catch (const PlayerQuit&) {
    // The window was closed or the system asked us to end: keep what the player has.
    if (game->s.core.DatFile.IsOpen()) {
      SaveAndCloseDataFiles(*game);
    } else {
      CloseDataFiles(*game);
    }
  }
  return 0;
}

}  // namespace talvo
