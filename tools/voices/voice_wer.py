#!/usr/bin/env python3
"""How well a listener understands the commander's English lines, measured by
a speech recogniser: every English line of every text set is spoken, heard
clean and again after the radio chain, by Debian's pocketsphinx with its en-us
model, and compared word by word with its text.

  tools/voices/voice_wer.py [--voice NAME] [--sets FOLDER] [--jobs N] [--verbose]

Prints one line: voices: wer_clean=<word error rate> wer_radio=<after the filter>
The rate is the whole set's word-level edit distance over its word count, so a
long line weighs more than a short one. --voice picks one of radio_voice.py's
English voices (default: the one the build uses), --verbose prints each line's
transcriptions to stderr. A developer tool, not part of the build.
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import radio_voice  # noqa: E402

MODEL = pathlib.Path("/usr/share/pocketsphinx/model/en-us")
DEFAULT_SETS = pathlib.Path(__file__).resolve().parents[2] / "content" / "radio"


def words(text):
    """Lower-case words; apostrophes stay inside a word ("o'clock"), hyphens split."""
    return re.sub(r"[^a-z' ]", " ", text.lower().replace("-", " ")).split()


def edit_distance(reference, hypothesis):
    """Word substitutions, insertions and deletions (Levenshtein)."""
    previous = list(range(len(hypothesis) + 1))
    for i, ref_word in enumerate(reference, start=1):
        current = [i]
        for j, hyp_word in enumerate(hypothesis, start=1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ref_word != hyp_word)))
        previous = current
    return previous[-1]


def transcribe(wav, folder):
    """What pocketsphinx hears in a clip (converted to the 16 kHz mono it needs)."""
    heard = os.path.join(folder, os.path.basename(wav) + ".16k.wav")
    radio_voice.sox(wav, "-r", "16000", "-c", "1", "-b", "16", heard)
    result = subprocess.run(
        ["pocketsphinx_continuous", "-infile", heard,
         "-hmm", str(MODEL / "en-us"), "-dict", str(MODEL / "cmudict-en-us.dict"),
         "-lm", str(MODEL / "en-us.lm.bin"), "-logfn", "/dev/null"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return " ".join(result.stdout.decode("utf-8", "replace").split())


def measure_line(line, voice):
    """(reference words, clean edits, radio edits, clean heard, radio heard)."""
    with tempfile.TemporaryDirectory(prefix="velmora-wer-") as folder:
        clean = os.path.join(folder, "clean.wav")
        radio = os.path.join(folder, "radio.wav")
        radio_voice.speak("en", line, clean, folder, english_voice=voice)
        radio_voice.radio_filter(clean, radio, folder)
        # Heard through the same lossy encoding the game ships.
        ogg = os.path.join(folder, "radio.ogg")
        radio_voice.encode_ogg(radio, ogg, 1)
        shipped = os.path.join(folder, "shipped.wav")
        radio_voice.sox(ogg, shipped)
        reference = words(line[0])
        heard_clean = transcribe(clean, folder)
        heard_radio = transcribe(shipped, folder)
        return (len(reference), edit_distance(reference, words(heard_clean)),
                edit_distance(reference, words(heard_radio)), heard_clean, heard_radio)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voice", default=radio_voice.ENGLISH_VOICE, choices=sorted(radio_voice.ENGLISH_VOICES))
    parser.add_argument("--sets", default=str(DEFAULT_SETS), help="folder of radio_call_*.txt")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    lines = []
    for path in sorted(pathlib.Path(args.sets).glob("radio_call_*.txt")):
        lines += [(path.stem, i, line) for i, line in enumerate(radio_voice.read_text_set(path))]
    if not lines:
        sys.exit(f"[Voices] no radio_call_*.txt in {args.sets}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda entry: measure_line(entry[2], args.voice), lines))

    total = sum(r[0] for r in results)
    clean_edits = sum(r[1] for r in results)
    radio_edits = sum(r[2] for r in results)
    if args.verbose:
        for (name, i, line), (count, ce, re_, hc, hr) in zip(lines, results):
            sys.stderr.write(f"{name}_{i} [{ce}/{re_} of {count}] {line[0]}\n  clean: {hc}\n  radio: {hr}\n")
    print(f"voices: wer_clean={clean_edits / total:.3f} wer_radio={radio_edits / total:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
