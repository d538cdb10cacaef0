#include "flow/data_files.h"

#include <string>
#include <vector>

#include "flow/sorry_window.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"

namespace talvo {

uint8_t SaveSettingsRecord(Game& g) {
  GameState& s = g.s;
  s.DatRecordNo = g.rt.MoveToRecord(s.DatFile, RecordMove::First);
  s.DatStatus = g.rt.ReloadRecord(s.DatFile);
  s.DatFile.SetReal(kFieldSre, s.Bankroll);
  s.DatFile.SetInt(kFieldSound, s.SoundOff);
  s.DatFile.SetInt(kFieldHelp, s.HelpOff);
  s.DatStatus = g.rt.WriteRecord(s.DatFile);
  return s.DatStatus;
}

uint8_t KeepSettingsRecord(Game& g) {
  GameState& s = g.s;
  if (!s.DatFile.IsOpen()) return kRecordNotOpen;
  const int32_t position = s.DatFile.Position();
  const std::vector<uint8_t> buffer = s.DatFile.Buffer();
  const auto record_no = s.DatRecordNo;
  const auto status = s.DatStatus;
  const uint8_t saved = SaveSettingsRecord(g);
  g.rt.MoveToRecord(s.DatFile, RecordMove::To, position);
  s.DatFile.SetBuffer(buffer);
  s.DatRecordNo = record_no;
  s.DatStatus = status;
  return saved;
}

void KeepAsPlayed(Game& g) {
  GameState& s = g.s;
  s.KeptStatus = KeepSettingsRecord(g);
  if (s.KeptStatus == kRecordDone) s.RefusalTold = 0;
}

void TellIfNotKept(Game& g) {
  GameState& s = g.s;
  if (s.KeptStatus == kRecordDone || s.KeptStatus == kRecordNotOpen || s.RefusalTold == 1) return;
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
