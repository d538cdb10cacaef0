// The two data files in play: TALVO.DAT (settings record and colour schemes) and TALVO.SNG (the
// song).
#pragma once

#include "state/game.h"

namespace talvo {

// Writes Bankroll, SoundOff and HelpOff into record 1 of TALVO.DAT, keeping its scheme fields as
// they are (read, change, write). Returns the status of the write: kRecordDone, or why the disk
// refused. Another copy's lock is waited for as `wait` says (kLockWaitMs, unless told).
uint8_t SaveSettingsRecord(Game& g, const LockWait& wait = {});

// How long Quit's save waits for another copy of the game that holds TALVO.DAT's lock (a copy
// stopped in the middle of its save, by Ctrl+Z or a debugger), and how long it waits before it
// says so in its window.
inline constexpr int kQuitLockWaitMs = 60'000;
inline constexpr int kShowWaitingAfterMs = 500;

// Quit's save of record 1 (SaveSettingsRecord): when another copy holds the lock, it waits for up
// to kQuitLockWaitMs, and after kShowWaitingAfterMs of it shows a small window, "Waiting for
// another copy of Talvo...", over the screen as it is, taken away again when the wait ends. The
// player closing the game's window, or the system ending the program, ends the wait: nothing is
// saved then (the lock is still another copy's), both files are closed and PlayerQuit goes on to
// the program's end.
uint8_t SaveSettingsRecordAtQuit(Game& g);

// Record 1 saved as SaveSettingsRecord saves it, at a moment the game did not choose (the program
// may be ended without warning) or in the middle of a screen: whatever the game was doing with
// TALVO.DAT is left as it was, its position, the record in the buffer, DatRecordNo and DatStatus.
// Returns the status of the write; kRecordNotOpen, and nothing written, when the file is closed.
uint8_t KeepSettingsRecord(Game& g, const LockWait& wait = {});

// How long a save along the way (KeepAsPlayed) waits for another copy of the game that holds
// TALVO.DAT's lock. Another copy's own save holds it for a millisecond or two; one that holds it
// longer is stopped in its save (Ctrl+Z, a debugger), and the player's deal must not freeze behind
// it: the save gives way (kRecordBusy), nothing is told, and the next change tries again, as Quit,
// which waits a minute, does at the end.
inline constexpr int kKeepLockWaitMs = 250;

// What the game keeps as it goes, so that a game that ends without Quit (killed, a power cut, the
// display gone) loses nothing the player has seen: record 1 saved at once as KeepSettingsRecord
// saves it, after a deal's payout, "Reset", "Recall" and a switch of sound or help, waiting no
// longer than kKeepLockWaitMs for another copy. The status goes into KeptStatus; a save that works
// ends a run of refusals (RefusalTold 0).
void KeepAsPlayed(Game& g);

// After KeepAsPlayed, on a screen the player is looking at: the first refused save of a run of
// refusals is told in a "Sorry" window (SaveRefusedInPlayWindow), unless the player already knows
// (the start's window said that nothing can be saved, or a window said so since the last save
// that worked). The game plays on in the text colour it had; Quit tries again and tells as it
// always does.
void TellIfNotKept(Game& g);

// Closes TALVO.DAT, then TALVO.SNG.
void CloseDataFiles(Game& g);

// What quitting does to the files: record 1 saved, both files closed. Returns the status of the
// save. The saved file keeps the time it was written, as every file does, so that a backup sees
// the change; TALVO.SNG, never written, keeps its own.
uint8_t SaveAndCloseDataFiles(Game& g);

// At the start, with both files open: tries what saving TALVO.DAT needs (its lock file, a
// temporary beside it), and when that cannot work, tells the player at once, in the window that
// names the folder and the reason (CannotSaveWindow), rather than at Quit; then the game goes on.
void CheckSavesCanWork(Game& g);

}  // namespace talvo
