#!/usr/bin/env bash
# Renders one ABC score to the Ogg clip the game loads:
#   abc2midi -> fluidsynth (General MIDI soundfont) -> sox -> oggenc
# Every track is mastered the same way, so they sit at one loudness:
# a gentle compressor, a gain to a common RMS level (never past the peak
# ceiling), a fade over the final ring, dither with a fixed seed.
# The same score always gives the same bytes.
#
# usage: render_track.sh <score.abc> <out.ogg> <work folder>
set -euo pipefail

score=$1 out=$2 work=$3
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
target_rms_db=-19     # the common loudness of every track
ceiling_db=-1.5       # peak before encoding; the decoded Ogg stays below -1 dBFS
fade_seconds=3        # over the ring of the last chord
# Quality 1 (about 50 kbit/s mono) at 32 kHz: the whole game must stay under
# 8 MB for a phone. Its spectrogram keeps every harmonic line of quality 3 and
# only thins the quiet floor between them (-60 dB and below, 3-5 kHz); at 0
# holes open in that band under held notes, the start of swirl. At 32 kHz the
# encoder keeps everything up to 13 kHz, and what lies above holds less than
# -60 dB of the tracks' sound; the files are 7 % smaller than at 44.1 kHz.
ogg_quality=1
sample_rate=32000

name=$(basename "$score" .abc)
mkdir -p "$work" "$(dirname "$out")"
midi="$work/$name.mid" raw="$work/$name.raw.wav" pressed="$work/$name.pressed.wav" final="$work/$name.wav"

# abc2midi reports mistakes in the score as "Error"/"Warning" lines on stdout
# and still exits 0; a score with a mistake must not pass unnoticed.
report=$(abc2midi "$score" -o "$midi" 2>&1)
if grep -qE '^(Error|Warning)' <<<"$report"; then
  grep -E '^(Error|Warning)' <<<"$report" >&2
  echo "render_track: $score has mistakes" >&2
  exit 1
fi

fluidsynth -ni -q -F "$raw" -r 44100 -O float -T wav -g 0.3 "$soundfont" "$midi"

level() { sox -V1 "$1" -n stats 2>&1 | awk -v key="$2" '$0 ~ "^" key {print $4}'; }
# sox clips float samples beyond full scale as it reads them: a score that
# loud must be made softer (or the synth's gain lowered), never clipped.
if awk -v p="$(level "$raw" "Pk lev dB")" 'BEGIN { exit !(p > -0.5) }'; then
  echo "render_track: $score plays too loud for the synth's gain" >&2
  exit 1
fi

# Fold to mono (phones play one speaker; half the bytes of stereo at the same
# quality), trim the silence after the ring, press the loudest hits down a little.
sox -V1 -R "$raw" "$pressed" channels 1 reverse silence 1 0.05 -60d reverse \
  compand 0.005,0.25 6:-60,-60,-24,-24,-12,-16,0,-10 0 -90

rms=$(level "$pressed" "RMS lev dB")
peak=$(level "$pressed" "Pk lev dB")
gain=$(awk -v t="$target_rms_db" -v r="$rms" -v c="$ceiling_db" -v p="$peak" \
  'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')

sox -V1 -R "$pressed" -b 16 "$final" gain "$gain" fade t 0 -0 "$fade_seconds" rate -v "$sample_rate" dither -s

# A fixed stream serial per track name keeps the Ogg file reproducible.
serial=$(cksum <<<"$name" | cut -d' ' -f1)
oggenc -Q -q "$ogg_quality" -s "$serial" -o "$out" "$final"

echo "render_track: $name $(soxi -D "$final")s, rms ${rms}dB + ${gain}dB gain:" \
  "rms $(level "$final" "RMS lev dB")dB, peak $(level "$final" "Pk lev dB")dB"
# The audio in between is large (a float WAV of a track is some 50 MB); the MIDI
# file stays for whoever wants to look at the notes.
rm -f "$raw" "$pressed" "$final"
