#!/usr/bin/env python3
"""Writes TALVO.SNG.txt, the text source of the opening song, from note names.

The opening plays records 1 to 142; the win fanfare plays records 139 to 142 on its own, so the
song ends with the fanfare. Run it from anywhere: python3 data/make_song.py > data/TALVO.SNG.txt
"""

import sys

# Tempo: one sixteenth note in milliseconds.
SIXTEENTH_MS = 140

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def frequency(note):
    """Equal temperament, A4 = 440 Hz; note names like C5, D#4, Bb3."""
    name, rest = note[0], note[1:]
    semitone = NAMES[name]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    midi = 12 * (octave + 1) + semitone
    return round(440.0 * 2 ** ((midi - 69) / 12))


def phrase(text):
    """'D4:1 D#4:1 E4:2' -> [(note, sixteenths), ...]"""
    notes = []
    for item in text.split():
        note, length = item.split(":")
        notes.append((note, float(length)))
    return notes


# Scott Joplin, "The Entertainer" (1902): the introduction and the first strain, our arrangement
# for the speaker (one voice, no rests; repeated notes are simply held).
INTRO = phrase("""
    D5:1 E5:1 C5:1 A4:2 B4:1 G4:2
    D4:1 E4:1 C4:1 A3:2 B3:1 G3:2
    D3:1 E3:1 C3:1 A2:2 B2:1 A2:1 G#2:1
    G2:4 B3:1 D4:1
""")
PICKUP = phrase("D4:1 D#4:1")
CALL = phrase("E4:1 C5:2 E4:1 C5:2 E4:1 C5:6")
ANSWER_1 = phrase("C5:1 D5:1 D#5:1 E5:1 C5:1 D5:1 E5:2 B4:1 D5:2 C5:6")
ANSWER_2 = phrase("A4:1 G4:1 F#4:1 A4:1 C5:1 E5:2 D5:1 C5:1 A4:1 D5:6")
CLOSE = phrase("""
    C5:1 D5:1 E5:1 C5:1 D5:1 E5:2
    C5:1 D5:1 C5:1 E5:1 C5:1 D5:1 E5:2
    C5:1 D5:1 C5:1 E5:1 C5:1 D5:1 E5:2
    B4:1 D5:2 C5:4
""")
STRAIN = (PICKUP + CALL + ANSWER_1 + PICKUP + CALL + ANSWER_2 + PICKUP + CALL + ANSWER_1
          + CLOSE)
# Second time round: the first two phrases, the second one turned to end on G, so that the
# fanfare that follows lands on C.
SECOND = (PICKUP + CALL + ANSWER_1 + PICKUP + CALL
          + phrase("A4:1 G4:1 F#4:1 A4:1 C5:1 E5:2 D5:1 C5:1 A4:1 D5:2 C5:1 B4:1 G4:4"))

# The win fanfare: a rising arpeggio ending on a long high note (records 139 to 142), in
# milliseconds: it is its own little piece, not bound to the song's tempo.
FANFARE = [("C5", 120), ("E5", 120), ("G5", 120), ("C6", 700)]


def main():
    song = INTRO + STRAIN + SECOND
    notes = [(frequency(n), round(l * SIXTEENTH_MS)) for n, l in song]
    fanfare = [(frequency(n), ms) for n, ms in FANFARE]
    if len(notes) + len(fanfare) != 142:
        sys.exit(f"the song has {len(notes)} notes before the fanfare; it needs 138")
    notes += fanfare
    total = sum(d for _, d in notes)
    out = sys.stdout
    out.write("# TALVO.SNG: the opening song, one note per record: number, frequency (Hz), "
              "duration (ms).\n")
    out.write("# Made by make_song.py (edit that, not this file).\n")
    out.write('# Scott Joplin, "The Entertainer" (1902, public domain): the introduction and the\n')
    out.write("# first strain, arranged for the speaker; then the win fanfare, records 139 to 142,\n")
    out.write("# which the result screen also plays on its own.\n")
    out.write(f"# {len(notes)} notes, {total / 1000:.1f} seconds.\n")
    for i, (f, d) in enumerate(notes, 1):
        if i == 139:
            out.write("# The win fanfare.\n")
        out.write(f"{i}\t{f}\t{d}\n")


if __name__ == "__main__":
    main()
