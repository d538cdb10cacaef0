#include "flow/data_files.h"

#include <string>
#include <vector>

#include "flow/sorry_window.h"
#include "platform/assets/assets.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"

namespace talvo {

uint8_t SaveSettingsRecord(Game& g, const LockWait& wait) {
  GameState& s = g.s;
  s.DatRecordNo = g.rt.MoveToRecord(s.DatFile, RecordMove::First);
  s.DatStatus = g.rt.ReloadRecord(s.DatFile);
  s.DatFile.SetReal(kFieldSre, s.Bankroll);
  s.DatFile.SetInt(kFieldSound, s.SoundOff);
  s.DatFile.SetInt(kFieldHelp, s.HelpOff);
  s.DatStatus = g.rt.WriteRecord(s.DatFile, wait);
  return s.DatStatus;
}

namespace {

// The waiting window: character rows 12 to 16, columns 14 to 45, in the middle of the card table's
// upper panel (beside the money, which it leaves in sight).
constexpr int kWaitTop = 12, kWaitLeft = 14, kWaitBottom = 16, kWaitRight = 45;
constexpr int kWaitCols = kWaitRight - kWaitLeft + 1, kWaitRows = kWaitBottom - kWaitTop + 1;
constexpr const char* kWaitingText = "Waiting for another copy of Talvo...";

void OpenWaitingWindow(Game& g) {
  g.rt.PushSaveBuffer(kWaitCols, kWaitRows);
  g.rt.PushFrame(kWaitTop, kWaitLeft, kWaitBottom, kWaitRight);
  g.screen.OpenWindowArea(kWaitTop, kWaitLeft, kWaitCols, kWaitRows);
  g.screen.SetTextAttribute(0);
  const Font* font = FindFontOrSystem("Helv Normal 12");
  g.screen.SetFont(font);
  int width = 0;
  for (const char* c = kWaitingText; *c; ++c) width += g.screen.CharWidth(static_cast<uint8_t>(*c));
  g.screen.DrawText(kWaitingText, (kWaitCols * 8 - width) / 2,
                    (kWaitRows * 8 - font->line_height) / 2);
  g.screen.SelectSystemFont();
}

void CloseWaitingWindow(Game& g) {
  g.rt.PopFrame();
  g.screen.CloseWindowArea(kWaitTop, kWaitLeft, kWaitCols, kWaitRows);
  g.rt.PopSaveBuffer();
}

}  // namespace

uint8_t SaveSettingsRecordAtQuit(Game& g) {
  bool shown = false;
  LockWait wait;
  wait.limit_ms = kQuitLockWaitMs;
  wait.waiting = [&](int waited_ms) {
    // A save that waits a moment (another copy's own save) shows nothing.
    if (waited_ms < kShowWaitingAfterMs) return;
    if (!shown) {
      OpenWaitingWindow(g);
      shown = true;
    }
    // Shown, and the window's events taken in: closing it, or the system asking the program to
    // end, throws PlayerQuit out of here. What the player presses meanwhile does nothing.
    g.screen.NextInput(InputFilter::KeysAndPresses, g.screen.backend().NowMs());
  };
  try {
    const uint8_t saved = SaveSettingsRecord(g, wait);
    if (shown) CloseWaitingWindow(g);
    return saved;
  } catch (const PlayerQuit&) {
    if (shown) CloseWaitingWindow(g);
    // The player would not wait: the file keeps what it held, and nothing tries again.
    CloseDataFiles(g);
    throw;
  }
}

uint8_t KeepSettingsRecord(Game& g, const LockWait& wait) {
  GameState& s = g.s;
  if (!s.DatFile.IsOpen()) return kRecordNotOpen;
  const int32_t position = s.DatFile.Position();
  const std::vector<uint8_t> buffer = s.DatFile.Buffer();
  const auto record_no = s.DatRecordNo;
  const auto status = s.DatStatus;
  const uint8_t saved = SaveSettingsRecord(g, wait);
  g.rt.MoveToRecord(s.DatFile, RecordMove::To, position);
  s.DatFile.SetBuffer(buffer);
  s.DatRecordNo = record_no;
  s.DatStatus = status;
  return saved;
}

void KeepAsPlayed(Game& g) {
  GameState& s = g.s;
  LockWait wait;
  wait.limit_ms = kKeepLockWaitMs;
  s.KeptStatus = KeepSettingsRecord(g, wait);
  if (s.KeptStatus == kRecordDone) s.RefusalTold = 0;
}

void TellIfNotKept(Game& g) {
  GameState& s = g.s;
  // Another copy busy in its save refused nothing: the next change saves this one too.
  if (s.KeptStatus == kRecordDone || s.KeptStatus == kRecordNotOpen ||
      s.KeptStatus == kRecordBusy || s.RefusalTold == 1)
    return;
  s.RefusalTold = 1;
  // The screen under it goes on in its own text colour (a caption drawn next, the scheme's name).
  const auto color = static_cast<int16_t>(g.screen.TextColor());
  SetTextColor(g.screen, 0);
  SaveRefusedInPlayWindow(g, s.KeptStatus);
  SetTextColor(g.screen, color);
}

void CloseDataFiles(Game& g) {
  g.s.DatStatus = g.rt.CloseRecordFile(g.s.DatFile);
  g.s.SongStatus = g.rt.CloseRecordFile(g.s.SongFile);
}

uint8_t SaveAndCloseDataFiles(Game& g) {
  const uint8_t saved = SaveSettingsRecord(g);
  CloseDataFiles(g);
  return saved;
}

void CheckSavesCanWork(Game& g) {
  std::string why;
  if (g.rt.TryWritingRecordFile(g.s.DatFile, &why) == kRecordDone) return;
  // The folder a save writes into: the one the file was found in, a link to it followed.
  SetTextColor(g.screen, 0);
  CannotSaveWindow(g, g.s.DatFile.Path().parent_path().string(), why);
  // The player knows now: the saves along the way that fail say nothing more.
  g.s.RefusalTold = 1;
}

}  // namespace talvo
