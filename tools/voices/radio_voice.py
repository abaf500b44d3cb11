#!/usr/bin/env python3
"""Speaks the commander's radio lines and makes them sound like a 1942 radio.

Commands (the build runs one per clip, so ninja speaks them in parallel):

  radio_voice.py clip <set.txt> <index> <en|jp> <out.ogg>   one voice line
  radio_voice.py break <index> <out.ogg>                    one burst of radio noise
  radio_voice.py count <set.txt>                            a writer's check: the
                                                            number of lines, or the fault

English is spoken by Festival's HTS voice, lowered towards a man's; Japanese by
espeak-ng from the kana field, so it never guesses a kanji reading. Both then go
through the same radio chain (band-pass, a little saturation, gentle
compression, a faint hiss), are levelled to one loudness and are stored as
mono Ogg Vorbis at 16 kHz.

Every step is repeatable: sox runs with -R (fixed seeds for its noise and
dither), oggenc with a fixed stream serial, so a rebuild gives the same bytes.
Python's standard library only; the speech and sound programs come from the
Debian packages that scripts/setup.sh installs.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

# The band ends near 3400 Hz, so 16 kHz loses nothing a listener hears, and the
# band-limited speech needs fewer bits: at quality 3 the recogniser misses a
# word or two more in the whole set than at 22050 Hz and quality 4 (word error
# rate 0.019 against 0.013), for three quarters of the size; quality 1 or 2
# misses twice as many.
SAMPLE_RATE = 16000
OGG_QUALITY = "3"
# Festival's English takes, peak-normalised, sit near this loudness (RMS,
# dBFS); espeak's Japanese ones come out peakier and would sound 2-3 dB quieter
# at the same peak, so they are lifted to it under the same -1 dBFS ceiling.
# The English takes stay as they are: levelling them too costs the recogniser words.
VOICE_RMS_DB = -19.3
PEAK_CEILING_DB = -1.0

# English voices this tool can speak with; voice_wer.py compares them. The
# build uses ENGLISH_VOICE.
ENGLISH_VOICE = "festival-slt-lowered"

# The radio chain, in sox effects. A set of the time passed roughly
# 300-3400 Hz: a firm second-order cut below 300 Hz thins the voice, a gentle
# first-order roll-off from 3400 Hz and a second one above 7 kHz take the air
# away. Steeper skirts sound no more like a radio but cost the listener the
# consonants (a speech recogniser misses twice the words), and so do heavy
# overdrive and a loud hiss: the saturation, the slow 2:1 levelling above
# -20 dB and the hiss, about 45 dB under the voice, stay light on purpose.
RADIO_BAND = ["highpass", "300", "lowpass", "-1", "3400", "lowpass", "7000"]
RADIO_SATURATION = ["overdrive", "3", "0"]
RADIO_COMPRESSION = ["compand", "0.05,0.5", "6:-60,-60,-20,-20,0,-10", "0"]
HISS_VOLUME = "0.002"
# The carrier's hiss before the voice starts and after it stops.
LEAD_IN_SECONDS = "0.08"
TAIL_SECONDS = "0.12"


class TextSetError(ValueError):
    pass


def is_kana_only(text):
    """Kana, the Japanese full stop and comma, long-vowel mark, spaces, ！ and ？:
    everything espeak-ng reads as Japanese without guessing (a kanji it would
    name as a Chinese character)."""
    return all("\u3000" <= c <= "\u30ff" or c in " \uff01\uff1f" for c in text)


def read_text_set(path):
    """The lines of a text set as (en, jp, kana) tuples, in file order.

    Lines starting with '#' are notes; blocks of the three fields, each at the
    start of its line, are separated by blank lines. A block that lacks a
    field, repeats one or has an unknown one is refused with the file's line
    number.
    """
    fields = ("en", "jp", "kana")
    lines = []
    block = {}
    block_start = 0

    def close_block():
        if not block:
            return
        missing = [f for f in fields if f not in block]
        if missing:
            raise TextSetError(f"{path}:{block_start}: block lacks {', '.join(missing)}")
        lines.append(tuple(block[f] for f in fields))
        block.clear()

    text = pathlib.Path(path).read_text(encoding="utf-8")
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.rstrip()
        if line.startswith("#"):
            continue
        if not line.strip():
            close_block()
            continue
        # The game reads the same files: a field starts its line, its name
        # right before the colon.
        key, colon, value = line.partition(":")
        if not colon or key not in fields:
            raise TextSetError(f"{path}:{number}: expected 'en:', 'jp:' or 'kana:' at the start of the line, found {raw!r}")
        if key in block:
            raise TextSetError(f"{path}:{number}: second '{key}:' in one block")
        if not block:
            block_start = number
        block[key] = value.strip()
        if not block[key]:
            raise TextSetError(f"{path}:{number}: empty '{key}:'")
        if key == "kana" and not is_kana_only(block[key]):
            odd = "".join(sorted({c for c in block[key] if not is_kana_only(c)}))
            raise TextSetError(f"{path}:{number}: 'kana:' holds {odd}, which the voice cannot read: write it in kana")
    close_block()
    return lines


def run(command):
    """Runs a program, failing loudly with its own error output."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        raise SystemExit(f"[Voices] {command[0]} failed ({result.returncode})")
    return result.stdout.decode("utf-8", "replace")


def sox(*args):
    # -R: repeatable noise and dither; -V1: errors only.
    run(["sox", "-R", "-V1", *args])


def festival_hts(voice_function, text, wav, folder, speed=1.0):
    """Festival's HTS engine; `speed` above 1 speaks faster."""
    text_file = os.path.join(folder, "line.txt")
    pathlib.Path(text_file).write_text(text + "\n", encoding="utf-8")
    rate = f"(set! hts_engine_params (append hts_engine_params (list '(\"-r\" {speed}))))"
    run(["text2wave", "-eval", f"({voice_function})", "-eval", rate, text_file, "-o", wav])


def festival_diphone(voice_function, text, wav, folder):
    text_file = os.path.join(folder, "line.txt")
    pathlib.Path(text_file).write_text(text + "\n", encoding="utf-8")
    run(["text2wave", "-eval", f"({voice_function})", text_file, "-o", wav])


def festival_slt_lowered(text, wav, folder):
    """Festival's clearest voice, a woman's, lowered two and a half semitones
    (median pitch from 174 to 151 Hz) towards a commander's. sox shifts pitch
    and formants together and keeps the tempo. Lower still, the recogniser
    starts to miss words."""
    raw = os.path.join(folder, "slt.wav")
    festival_hts("voice_cmu_us_slt_arctic_hts", text, raw, folder)
    sox(raw, wav, "pitch", "-250")


def espeak(voice, text, wav, speed="150"):
    run(["espeak-ng", "-v", voice, "-s", speed, "-w", wav, text])


ENGLISH_VOICES = {
    "festival-slt": lambda text, wav, folder: festival_hts("voice_cmu_us_slt_arctic_hts", text, wav, folder),
    "festival-slt-lowered": festival_slt_lowered,
    "festival-kal": lambda text, wav, folder: festival_diphone("voice_kal_diphone", text, wav, folder),
    "festival-ked": lambda text, wav, folder: festival_diphone("voice_ked_diphone", text, wav, folder),
    "flite-slt": lambda text, wav, folder: run(["flite", "-voice", "slt", "-t", text, "-o", wav]),
    "flite-kal16": lambda text, wav, folder: run(["flite", "-voice", "kal16", "-t", text, "-o", wav]),
    "espeak-en-us": lambda text, wav, folder: espeak("en-us", text, wav),
    "espeak-en-gb": lambda text, wav, folder: espeak("en-gb", text, wav),
    "espeak-en-us-m3": lambda text, wav, folder: espeak("en-us+m3", text, wav),
    "espeak-en-us-slow": lambda text, wav, folder: espeak("en-us", text, wav, "125"),
}


def speak(language, line, wav, folder, english_voice=ENGLISH_VOICE):
    """The clean (studio) take of one line, as a WAV at the voice's own rate."""
    en, _jp, kana = line
    if language == "en":
        ENGLISH_VOICES[english_voice](en, wav, folder)
    elif language == "jp":
        espeak("ja", kana, wav)
    else:
        raise SystemExit(f"[Voices] unknown language {language!r} (en or jp)")


def duration_seconds(wav):
    return float(run(["soxi", "-D", wav]).strip())


def radio_filter(clean_wav, out_wav, folder, lift_to_voice_level=False):
    """The radio chain: band-pass and presence, light saturation, gentle
    compression, then a band-limited hiss under the whole transmission; the
    peak ends at the ceiling, and with `lift_to_voice_level` a quieter take is
    lifted to VOICE_RMS_DB."""
    voice = os.path.join(folder, "radio_voice.wav")
    sox(clean_wav, "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", voice,
        "gain", "-n", "-6", *RADIO_BAND, *RADIO_SATURATION, *RADIO_COMPRESSION,
        "pad", LEAD_IN_SECONDS, TAIL_SECONDS)
    hiss = os.path.join(folder, "radio_hiss.wav")
    sox("-n", "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", hiss,
        "synth", f"{duration_seconds(voice):.4f}", "whitenoise", *RADIO_BAND)
    mixed = os.path.join(folder, "radio_mixed.wav")
    sox("-m", "-v", "1", voice, "-v", HISS_VOLUME, hiss, mixed, "gain", "-n", "0")
    if lift_to_voice_level:
        lift_to_level(mixed, folder)
    sox(mixed, out_wav, "gain", f"{PEAK_CEILING_DB}")


def lift_to_level(full_scale_wav, folder):
    """Lifts a take whose peak is at full scale until its RMS, once dropped to
    the ceiling, is VOICE_RMS_DB. sox's gentle limiter takes the lift off the
    loudest syllables only; what the limiter holds back is made up by a second
    pass. A take already loud enough is left alone."""
    lifted = os.path.join(folder, "radio_lifted.wav")
    for _ in range(2):
        lift = VOICE_RMS_DB - PEAK_CEILING_DB - rms_db(full_scale_wav)
        if lift <= 0.05:
            return
        sox(full_scale_wav, lifted, "gain", "-l", f"{lift:.2f}")
        os.replace(lifted, full_scale_wav)


def rms_db(wav):
    report = subprocess.run(["sox", wav, "-n", "stats"], stderr=subprocess.PIPE, check=True).stderr
    for line in report.decode("utf-8", "replace").splitlines():
        if line.startswith("RMS lev dB"):
            return float(line.split()[3])
    raise SystemExit(f"[Voices] sox stats gave no RMS for {wav}")


def encode_ogg(wav, ogg, serial):
    """Mono Ogg Vorbis; a fixed serial keeps the bytes the same on every build."""
    pathlib.Path(ogg).parent.mkdir(parents=True, exist_ok=True)
    run(["oggenc", "-Q", "-q", OGG_QUALITY, "--serial", str(serial), "-o", ogg, wav])


# Radio-noise bursts that close a transmission: the squelch opening on a rush
# of band-limited static that flutters as the carrier drops, then dies away.
# (length in seconds, band low Hz, band high Hz, flutter Hz, drive)
RADIO_BREAKS = [
    (0.45, 500, 3000, 17, 8),
    (0.35, 800, 3400, 23, 12),
    (0.60, 350, 2600, 11, 6),
    (0.50, 600, 3200, 31, 10),
]


def make_break(index, wav):
    seconds, low, high, flutter, drive = RADIO_BREAKS[index]
    sox("-n", "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", wav,
        "synth", f"{seconds}", "whitenoise", "vol", "0.5", "tremolo", str(flutter), "70",
        "highpass", str(low), "lowpass", str(high), "lowpass", str(high),
        "overdrive", str(drive), "10", "fade", "q", "0.006", f"{seconds}", f"{seconds * 0.45:.3f}",
        "gain", "-n", "-3")


def command_clip(set_path, index, language, ogg):
    lines = read_text_set(set_path)
    if not 0 <= index < len(lines):
        raise SystemExit(f"[Voices] {set_path} has {len(lines)} lines, no line {index}")
    with tempfile.TemporaryDirectory(prefix="velmora-voice-") as folder:
        clean = os.path.join(folder, "clean.wav")
        treated = os.path.join(folder, "treated.wav")
        speak(language, lines[index], clean, folder)
        radio_filter(clean, treated, folder, lift_to_voice_level=language == "jp")
        encode_ogg(treated, ogg, 1000 + index)


def command_break(index, ogg):
    if not 0 <= index < len(RADIO_BREAKS):
        raise SystemExit(f"[Voices] there are {len(RADIO_BREAKS)} radio breaks, no break {index}")
    with tempfile.TemporaryDirectory(prefix="velmora-break-") as folder:
        wav = os.path.join(folder, "break.wav")
        make_break(index, wav)
        encode_ogg(wav, ogg, 2000 + index)


def main(argv):
    if len(argv) == 5 and argv[0] == "clip":
        command_clip(argv[1], int(argv[2]), argv[3], argv[4])
    elif len(argv) == 3 and argv[0] == "break":
        command_break(int(argv[1]), argv[2])
    elif len(argv) == 2 and argv[0] == "count":
        print(len(read_text_set(argv[1])))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except TextSetError as error:
        sys.exit(f"[Voices] {error}")
