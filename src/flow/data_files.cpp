#include "flow/data_files.h"

#include <string>
#include <vector>

#include "flow/sorry_window.h"
#include "platform/records/layouts.h"
#include "procs/file_stamp.h"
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

void KeepSettingsRecord(Game& g) {
  GameState& s = g.s;
  if (!s.DatFile.IsOpen()) return;
  const int32_t position = s.DatFile.Position();
  const std::vector<uint8_t> buffer = s.DatFile.Buffer();
  const auto record_no = s.DatRecordNo;
  const auto status = s.DatStatus;
  SaveSettingsRecord(g);
  g.rt.MoveToRecord(s.DatFile, RecordMove::To, position);
  s.DatFile.SetBuffer(buffer);
  s.DatRecordNo = record_no;
  s.DatStatus = status;
}

void CloseDataFiles(Game& g) {
  g.s.DatStatus = g.rt.CloseRecordFile(g.s.DatFile);
  g.s.SongStatus = g.rt.CloseRecordFile(g.s.SongFile);
}

void StampDataFiles(Game& g) {
  GameState& s = g.s;
  s.StampYear = 1993;
  s.StampMonth = 8;
  s.StampDay = 1;
  s.StampHour = 8;
  uint8_t status = 0;
  FileOpenDos(g.ForProcs(), Text("TALVO.SNG"), s.SngHandle, 1, status);
  FileOpenDos(g.ForProcs(), Text("TALVO.DAT"), s.DatHandle, 1, status);
  uint8_t two_seconds = 0;
  uint8_t minute = 0;
  auto hour = static_cast<uint8_t>(s.StampHour);
  auto day = static_cast<uint8_t>(s.StampDay);
  auto month = static_cast<uint8_t>(s.StampMonth);
  FileSetStamp(g.ForProcs(), s.SngHandle, two_seconds, minute, hour, day, month, s.StampYear,
               status);
  FileSetStamp(g.ForProcs(), s.DatHandle, two_seconds, minute, hour, day, month, s.StampYear,
               status);
  FileCloseDos(g.ForProcs(), s.SngHandle, status);
  FileCloseDos(g.ForProcs(), s.DatHandle, status);
}

uint8_t SaveAndCloseDataFiles(Game& g) {
  const uint8_t saved = SaveSettingsRecord(g);
  CloseDataFiles(g);
  StampDataFiles(g);
  return saved;
}

bool CheckSavesCanWork(Game& g) {
  std::string why;
  if (g.rt.TryWritingRecordFile(g.s.DatFile, &why) == kRecordDone) return true;
  // The folder a save writes into: the one the file was found in, a link to it followed.
  SetTextColor(g.screen, 0);
  CannotSaveWindow(g, g.s.DatFile.Path().parent_path().string(), why);
  return false;
}

}  // namespace talvo
