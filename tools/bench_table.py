#!/usr/bin/env python3
"""Turns the output of `tools/dev.sh bench` (standard output and error, one file
or several) into the table of pairs of docs/performance.md: the run's commit,
machine and load (the "Bench run:" line the command prints first), then one row
a pair, each program's pairs under its name, in the order the programs ran. The
first calls and summaries the programs print outside their pair tables follow as
a list.

  tools/dev.sh bench > bench.log 2>&1
  /usr/bin/python3 tools/bench_table.py bench.log > table.md
  /usr/bin/python3 tools/bench_table.py --into docs/performance.md bench.log

--into writes the table between the document's "generated bench-pairs" markers.
"""
import re
import sys

# The tail of a pair's line: ours and peer (ms), the lowest and median ratio,
# the goal, whether the median meets it, the cores each side kept busy, sizes.
PAIR = re.compile(r"^(?P<label>.*?)\s+(?P<ours>[-\d.]+|nan)\s+(?P<peer>[-\d.]+|nan)\s+(?P<min>[-\d.]+|nan)\s+"
                  r"(?P<median>[-\d.]+|nan)\s+(?P<goal>[\d.]+)x\s+(?P<met>ok|OVER)\s+(?P<cores>\S+)\s*(?P<sizes>.*)$")
RUNNING = re.compile(r"^Running (\S+)")
# "Bench run: commit C, N cores, M GB, load L" (tools/dev.sh bench).
RUN = re.compile(r"^Bench run: (?P<what>.*)$")
BEGIN, END = "<!-- generated bench-pairs begin -->", "<!-- generated bench-pairs end -->"
ESCAPES = re.compile(r"\x1b\[[0-9;]*m")
FIRST = re.compile(r"first (call|load)", re.I)
# A line printed beside the pairs worth keeping, and a benchmark's own row.
NOTE = re.compile(r"first (call|load|pass)|over \d+ shapes", re.I)
# A measured figure: a time or a ratio.
TIMING = re.compile(r"\d[\d.,]*(?= ?(ms\b|x\)))")
BENCHMARK_ROW = re.compile(r"^\S+\s+[\d.]+ (ns|us|ms|s)\s+[\d.]+ (ns|us|ms|s)\s+\d+")


def Ms(text):
    v = float(text)
    return f"{v:,.3f}" if v < 10 else f"{v:,.1f}"


def Read(lines):
    """The pairs (program, match) and the notes (program, lines) in order."""
    program, in_pairs, pairs, notes = None, False, [], []
    note = None  # the note whose indented lines follow
    for raw in lines:
        line = ESCAPES.sub("", raw.rstrip("\n"))
        m = RUNNING.match(line)
        if m:
            program, in_pairs, note = m.group(1).rsplit("/", 1)[-1], False, None
            # A program's set-up prints before the library names the program.
            for k, (p, n) in enumerate(notes):
                if p is None:
                    notes[k] = (program, n)
            continue
        if line.startswith("pair (ms: medians)"):
            in_pairs, note = True, None
            continue
        if in_pairs:
            m = PAIR.match(line)
            if m:
                pairs.append((program, m))
                continue
            if not line.strip():
                continue
            # The pair table ends a program's output.
            program, in_pairs = None, False
        if note is not None and line.startswith("  ") and line.strip():
            note.append(line.strip())
            continue
        note = None
        if NOTE.search(line) and not BENCHMARK_ROW.match(line):
            note = [line.strip()]
            notes.append((program, note))
    return pairs, notes


def Cell(text):
    return text.replace("|", "\\|")


def Table(lines, out):
    """Appends the document's lines to out."""
    emit = out.append
    runs = [m["what"] for m in (RUN.match(ESCAPES.sub("", l.rstrip("\n"))) for l in lines) if m]
    if runs:
        emit("One run of `tools/dev.sh bench`: %s." % "; ".join(runs))
        emit("")
    emit("| Pair | Cores ours / peer | Call | Ours ms | Peer ms | Ratio min / median | Goal | Sizes ours / peer |")
    emit("|---|---:|---|---:|---:|---:|---:|---:|")
    pairs, notes = Read(lines)
    shown = None
    for program, m in pairs:
        if program != shown:
            emit(f"| **`{program}`** | | | | | | | |")
            shown = program
        call = "first call" if FIRST.search(m["label"]) else "warm"
        met = "" if m["met"] == "ok" else " (over)"
        emit(f"| {Cell(m['label'])} | {m['cores'].replace('/', ' / ')} | {call} | {Ms(m['ours'])} | {Ms(m['peer'])} | "
              f"{m['min']} / {m['median']} | {m['goal']}{met} | {Cell(m['sizes'])} |")
    shown, seen = None, set()
    if notes:
        emit("\nFirst calls and summaries printed beside the pairs:")
    for program, note in notes:
        # A program run twice (with two filters) prints its set-up's first calls
        # each time: the first run's stand, whatever their figures.
        key = (program, TIMING.sub("#", note[0]))
        if key in seen:
            continue
        seen.add(key)
        if program != shown:
            emit(f"\n`{program}`:\n")
            shown = program
        emit(f"- {'; '.join(note)}")


def main(args):
    into = None
    if args[:1] == ["--into"]:
        if len(args) < 3:
            sys.exit(__doc__.strip())
        into, args = args[1], args[2:]
    lines = []
    for p in args:
        with open(p, errors="replace") as f:
            lines.extend(f)
    rows = []
    Table(lines, rows)
    if not into:
        sys.stdout.write("\n".join(rows) + "\n")
        return 0
    with open(into, encoding="utf-8") as f:
        doc = f.read()
    a, b = doc.find(BEGIN), doc.find(END)
    if a < 0 or b < a:
        sys.exit("%s: no \"%s\" ... \"%s\" markers" % (into, BEGIN, END))
    with open(into, "w", encoding="utf-8") as f:
        f.write(doc[:a + len(BEGIN)] + "\n" + "\n".join(rows) + "\n" + doc[b:])
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    sys.exit(main(sys.argv[1:]))
