#!/usr/bin/env python3
"""Mutation run: how many small slips in the code does the test suite catch?

Each edit in the list beside this script (edits.txt) replaces one exact piece of
text in one file with another. The tool copies the working tree (tracked and
untracked files, the developer's uncommitted changes included) into a scratch
folder, builds it once, checks that the untouched suite passes, then for each
edit in turn: writes the edited file, rebuilds the test binary incrementally,
runs the suite and puts the file back. An edit the suite fails on is caught; one
it passes is missed. An edit whose old text is not in its file exactly once, or
whose result does not build, is not applicable.

The developer's own tree is never written. The scratch folder (and its build
folder) is kept between runs, so a second run only rebuilds what changed.

    tools/mutate/mutate.py                  # every edit, -j of the machine's cores
    tools/mutate/mutate.py -j6 --only physics
    tools/mutate/mutate.py --list           # check the list without building

The last line is `mutation: caught=<n> applicable=<n>`.
"""

import argparse
import dataclasses
import filecmp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_LIST = os.path.join(HERE, "edits.txt")
FIELDS = ("file", "old", "new", "why", "unobservable")
SUITE_TIMEOUT = 600  # seconds for one run of the suite; a mutant may loop forever


@dataclasses.dataclass
class Edit:
    line: int  # where the edit starts in the list, to name it
    file: str = ""
    old: str = ""
    new: str = ""
    why: str = ""
    unobservable: str = ""  # why a missed edit changes nothing a player or caller can see

    def name(self):
        return f"{self.file}:{self.line}"


def unescape(_text):
    """The list writes a newline as \\n and a backslash as \\\\."""
    out, i = [], 0
    while i < len(_text):
        if _text[i] == "\\" and i + 1 < len(_text) and _text[i + 1] in "n\\t":
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[_text[i + 1]])
            i += 2
        else:
            out.append(_text[i])
            i += 1
    return "".join(out)


def parse_edits(_path):
    """Blocks of `field: value` lines separated by blank lines; `#` starts a comment line."""
    edits, current, problems = [], None, []
    with open(_path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if not line.strip():
                current = None
                continue
            field, sep, value = line.partition(": ")
            if not sep and line.endswith(":"):
                field, value = line[:-1], ""
            elif not sep:
                problems.append(f"{_path}:{number}: not a `field: value` line")
                continue
            if field not in FIELDS:
                problems.append(f"{_path}:{number}: unknown field {field!r}")
                continue
            if current is None:
                current = Edit(line=number)
                edits.append(current)
            setattr(current, field, unescape(value) if field in ("old", "new") else value)
    for e in edits:
        if not e.file or not e.old or not e.why:
            problems.append(f"{_path}:{e.line}: an edit needs file, old and why")
        elif e.old == e.new:
            problems.append(f"{_path}:{e.line}: old and new are the same")
    return edits, problems


def run(_cmd, _cwd, _timeout=None, _env=None):
    """Runs a command; returns (ok, output). A timeout counts as a failure."""
    try:
        p = subprocess.run(_cmd, cwd=_cwd, env=_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, errors="replace", timeout=_timeout)
        return p.returncode == 0, p.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return False, out + f"\n(timed out after {_timeout} s)"


def tree_files(_source):
    ok, out = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], _source)
    if not ok:
        sys.exit(f"mutate: {_source} is not a git tree: {out.strip()}")
    return [p for p in out.split("\0") if p and os.path.isfile(os.path.join(_source, p))]


def sync_tree(_source, _scratch):
    """Copies files that differ, so the scratch build stays incremental between runs,
    and drops files the developer's tree no longer has."""
    files = tree_files(_source)
    keep = set(files)
    for folder, _, names in os.walk(_scratch):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.relpath(path, _scratch) not in keep:
                os.remove(path)
    copied = 0
    for rel in files:
        src, dst = os.path.join(_source, rel), os.path.join(_scratch, rel)
        if os.path.exists(dst) and filecmp.cmp(src, dst, shallow=False):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)
        shutil.copymode(src, dst)
        copied += 1
    return copied


class Scratch:
    def __init__(self, _root, _jobs):
        self.tree = os.path.join(_root, "tree")
        self.build = os.path.join(_root, "build")
        self.jobs = _jobs
        self.env = dict(os.environ, ALSOFT_DRIVERS="null")

    def configure(self):
        if os.path.exists(os.path.join(self.build, "build.ninja")):
            return True, ""
        return run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DVELMORA_BENCH=OFF", "-DVELMORA_TESTS=ON"], self.tree, _env=self.env)

    def build_all(self):
        return run(["cmake", "--build", self.build, "-j", str(self.jobs)], self.tree, _env=self.env)

    def build_tests(self):
        return run(["cmake", "--build", self.build, "-j", str(self.jobs), "--target", "velmora_tests"], self.tree,
                   _env=self.env)

    def suite(self, _stop_on_failure):
        cmd = ["ctest", "-j", str(self.jobs), "--timeout", "120", "--output-on-failure"]
        if _stop_on_failure:
            cmd.append("--stop-on-failure")
        return run(cmd, self.build, SUITE_TIMEOUT, self.env)


def failed_tests(_output):
    """The names ctest lists after "The following tests FAILED:"."""
    names, listing = [], False
    for line in _output.splitlines():
        if "The following tests FAILED" in line:
            listing = True
        elif listing and " - " in line:
            names.append(line.split(" - ", 1)[1].split(" (")[0].strip())
    return names


def apply_edit(_scratch, _edit):
    """Writes the edited file; returns (original text or None, reason when not applicable)."""
    path = os.path.join(_scratch.tree, _edit.file)
    if not os.path.isfile(path):
        return None, "no such file"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    count = text.count(_edit.old)
    if count != 1:
        return None, "old text not found" if count == 0 else f"old text found {count} times"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(_edit.old, _edit.new, 1))
    return text, ""


def restore(_scratch, _edit, _text):
    with open(os.path.join(_scratch.tree, _edit.file), "w", encoding="utf-8") as f:
        f.write(_text)


def check_list(_edits, _source):
    """Without building: which edits would apply to the developer's tree."""
    applicable = 0
    for e in _edits:
        path = os.path.join(_source, e.file)
        count = open(path, encoding="utf-8").read().count(e.old) if os.path.isfile(path) else -1
        state = "ok" if count == 1 else ("no such file" if count < 0 else f"old text found {count} times")
        applicable += count == 1
        print(f"{state:>24}  {e.name()}  {e.why}")
    print(f"mutation: listed={len(_edits)} applicable={applicable}")


def mutate(_edits, _scratch, _stop_on_failure):
    caught, missed, skipped = [], [], []
    for i, e in enumerate(_edits, 1):
        started = time.monotonic()
        original, reason = apply_edit(_scratch, e)
        if original is None:
            skipped.append((e, reason))
            print(f"[{i}/{len(_edits)}] not applicable ({reason}): {e.name()}", flush=True)
            continue
        try:
            built, out = _scratch.build_tests()
            if not built:
                skipped.append((e, "does not build"))
                verdict = "not applicable (does not build)"
            else:
                passed, out = _scratch.suite(_stop_on_failure)
                if passed:
                    missed.append(e)
                    verdict = "MISSED"
                else:
                    caught.append((e, failed_tests(out)))
                    verdict = "caught by " + (", ".join(failed_tests(out)[:3]) or "a failing run")
        finally:
            restore(_scratch, e, original)
        print(f"[{i}/{len(_edits)}] {verdict} ({time.monotonic() - started:.0f} s): {e.name()}  {e.why}", flush=True)
    return caught, missed, skipped


def report(_caught, _missed, _skipped):
    print("\ncaught:")
    for e, tests in _caught:
        print(f"  {e.name()}  {e.why}  [{', '.join(tests[:3])}]")
    print("missed:")
    for e in _missed:
        note = f"  (unobservable: {e.unobservable})" if e.unobservable else ""
        print(f"  {e.name()}  {e.why}{note}")
    print("not applicable:")
    for e, reason in _skipped:
        print(f"  {e.name()}  {reason}")
    unexplained = sum(1 for e in _missed if not e.unobservable)
    print(f"missed without a reason in the list: {unexplained}")
    print(f"mutation: caught={len(_caught)} applicable={len(_caught) + len(_missed)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--edits", default=DEFAULT_LIST, help="the list of edits (default: edits.txt beside this)")
    parser.add_argument("--only", action="append", default=[], help="run edits whose file path contains this")
    parser.add_argument("--scratch", help="scratch folder (default: one per user and tree in the temp folder)")
    parser.add_argument("--list", action="store_true", help="only check which edits apply; build nothing")
    parser.add_argument("--full-suite", action="store_true", help="run every test even after one has failed")
    args = parser.parse_args()

    source = run(["git", "rev-parse", "--show-toplevel"], HERE)[1].strip()
    edits, problems = parse_edits(args.edits)
    if problems:
        sys.exit("\n".join(problems))
    if args.only:
        edits = [e for e in edits if any(o in e.file for o in args.only)]
    if args.list:
        check_list(edits, source)
        return

    # Window tests need a display: run the whole job on one virtual display.
    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run") and not os.environ.get("VELMORA_MUTATE_XVFB"):
        os.environ["VELMORA_MUTATE_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", sys.executable] + sys.argv)

    tag = f"{os.path.basename(source)}-{zlib.crc32(source.encode()):08x}"
    root = args.scratch or os.path.join(tempfile.gettempdir(), f"velmora-mutate-{os.getuid()}", tag)
    if os.path.realpath(root).startswith(os.path.realpath(source) + os.sep):
        sys.exit("mutate: the scratch folder must lie outside the developer's tree")
    # Stopped from outside, the run still puts back the file it had edited (the
    # scratch copy is refreshed from the tree at the next start anyway).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("mutate: stopped"))
    scratch = Scratch(root, args.jobs)
    os.makedirs(scratch.tree, exist_ok=True)
    print(f"scratch: {root} ({sync_tree(source, scratch.tree)} files copied)", flush=True)
    for step, action in (("configure", scratch.configure), ("build", scratch.build_all)):
        ok, out = action()
        if not ok:
            sys.exit(f"mutate: {step} of the untouched tree failed:\n{out[-4000:]}")
    ok, out = scratch.suite(False)
    if not ok:
        sys.exit(f"mutate: the untouched suite fails, so no edit can be judged:\n{out[-4000:]}")
    print(f"untouched suite passes; {len(edits)} edits", flush=True)
    report(*mutate(edits, scratch, not args.full_suite))


if __name__ == "__main__":
    main()
