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
  s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::First);
  s.core.DatStatus = g.rt.ReloadRecord(s.core.DatFile);
  s.core.DatFile.SetReal(kFieldSre, s.core.Bankroll);
  s.core.DatFile.SetInt(kFieldSound, s.core.SoundOff);
  s.core.DatFile.SetInt(kFieldHelp, s.core.HelpOff);
  s.core.DatStatus = g.rt.WriteRecord(s.core.DatFile, wait);
  return s.core.DatStatus;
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
  if (!s.core.DatFile.IsOpen()) return kRecordNotOpen;
  const int32_t position = s.core.DatFile.Position();
  const std::vector<uint8_t> buffer = s.core.DatFile.Buffer();
  const auto record_no = s.core.DatRecordNo;
  const auto status = s.core.DatStatus;
  const uint8_t saved = SaveSettingsRecord(g, wait);
  g.rt.MoveToRecord(s.core.DatFile, RecordMove::To, position);
  s.core.DatFile.SetBuffer(buffer);
  s.core.DatRecordNo = record_no;
  s.core.DatStatus = status;
  return saved;
}

void KeepAsPlayed(Game& g) {
  GameState& s = g.s;
  LockWait wait;
  wait.limit_ms = kKeepLockWaitMs;
  s.core.KeptStatus = KeepSettingsRecord(g, wait);
  if (s.core.KeptStatus == kRecordDone) s.core.RefusalTold = 0;
}

void TellIfNotKept(Game& g) {
  GameState& s = g.s;
  // Another copy busy in its save refused nothing: the next change saves this one too.
  if (s.core.KeptStatus == kRecordDone || s.core.KeptStatus == kRecordNotOpen ||
      s.core.KeptStatus == kRecordBusy || s.core.RefusalTold == 1)
    return;
  s.core.RefusalTold = 1;
  // The screen under it goes on in its own text colour (a caption drawn next, the scheme's name).
  const auto color = static_cast<int16_t>(g.screen.TextColor());
  SetTextColor(g.screen, 0);
  SaveRefusedInPlayWindow(g, s.core.KeptStatus);
  SetTextColor(g.screen, color);
}

void CloseDataFiles(Game& g) {
  g.s.core.DatStatus = g.rt.CloseRecordFile(g.s.core.DatFile);
  g.s.core.SongStatus = g.rt.CloseRecordFile(g.s.core.SongFile);
}

uint8_t SaveAndCloseDataFiles(Game& g) {
  const uint8_t saved = SaveSettingsRecord(g);
  CloseDataFiles(g);
  return saved;
}

void CheckSavesCanWork(Game& g) {
  std::string why;
  if (g.rt.TryWritingRecordFile(g.s.core.DatFile, &why) == kRecordDone) return;
  // The folder a save writes into: the one the file was found in, a link to it followed.
  SetTextColor(g.screen, 0);
  CannotSaveWindow(g, g.s.core.DatFile.Path().parent_path().string(), why);
  // The player knows now: the saves along the way that fail say nothing more.
  g.s.core.RefusalTold = 1;
}

}  // namespace talvo
