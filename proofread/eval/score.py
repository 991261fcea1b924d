#!/usr/bin/python3
"""Scores the letter proofreading on the evaluation set, beside textlint as the anchor.

For each part (tuning: lines.tsv, held-out: lines-heldout.tsv) it reports, for fumikura-proofread
and for textlint:
  - recall per kind: the share of the fault lines of that kind where a mark overlaps the expected
    text. Our marks must also carry that kind; textlint's rules have no such kinds, so any of its
    messages over the expected text counts for it (the more generous reading);
  - false alarms per 100 clean lines: every mark on a clean line is one;
  - stray marks on fault lines: marks that overlap no expected text (of any kind), for reading only.

Usage: score.py [--proofread PATH] [--no-textlint] [--show-misses] [SET ...]
SET is "tuning" or "heldout" (both by default).
"""

import argparse
import collections
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PARTS = {"tuning": "lines.tsv", "heldout": "lines-heldout.tsv"}
DEFAULT_TODAY = "2025-06-15"
KINDS = ["ra-nuki", "double-honorific", "redundancy", "idiom", "opening-closing", "season",
         "condolence", "wedding"]


def read_part(name):
    rows = []
    with open(os.path.join(HERE, PARTS[name]), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            kind, text = cols[0], cols[1]
            expected = cols[2] if len(cols) > 2 else ""
            today = cols[3] if len(cols) > 3 and cols[3] else DEFAULT_TODAY
            if kind != "clean" and (kind not in KINDS or expected not in text):
                sys.exit(f"{PARTS[name]}:{number}: bad row (kind {kind!r}, expected {expected!r})")
            rows.append({"kind": kind, "text": text, "expected": expected, "today": today})
    return rows


def expected_spans(row):
    """Every place of the expected text in the line, as [start, end) in characters."""
    spans, at = [], row["text"].find(row["expected"])
    while row["expected"] and at >= 0:
        spans.append((at, at + len(row["expected"])))
        at = row["text"].find(row["expected"], at + 1)
    return spans


def run_ours(program, rows):
    """Marks per row, as (start, end, kind, message); one run per date."""
    marks = [None] * len(rows)
    by_today = collections.defaultdict(list)
    for i, row in enumerate(rows):
        by_today[row["today"]].append(i)
    for today, indexes in by_today.items():
        text = "".join(rows[i]["text"] + "\n" for i in indexes)
        out = subprocess.run([program, "--today", today], input=text, capture_output=True,
                             text=True, check=True).stdout.splitlines()
        assert len(out) == len(indexes), "one JSON line per input line"
        for i, line in zip(indexes, out):
            marks[i] = [(m["start"], m["start"] + m["length"], m["kind"], m["message"])
                        for m in json.loads(line)["marks"]]
    return marks


def run_textlint(rows):
    """textlint's messages per row, as (start, end, rule id, message). The lines go into one
    text file as paragraphs of their own (a blank line between)."""
    runner = os.path.join(HERE, "anchor", "run-textlint.sh")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "lines.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n\n".join(row["text"] for row in rows) + "\n")
        report = json.loads(subprocess.run([runner, path], capture_output=True, text=True,
                                           check=True).stdout)
    # textlint's ranges count UTF-16 units of the whole file.
    starts, at = [], 0
    for row in rows:
        starts.append(at)
        at += len(row["text"].encode("utf-16-le")) // 2 + 2

    def to_chars(text, units):
        return len(text.encode("utf-16-le")[: units * 2].decode("utf-16-le", "ignore"))

    marks = [[] for _ in rows]
    for message in report[0]["messages"] if report else []:
        begin, end = message["range"]
        line = (message["line"] - 1) // 2
        text = rows[line]["text"]
        local_begin, local_end = begin - starts[line], max(end - starts[line], begin - starts[line] + 1)
        marks[line].append((to_chars(text, local_begin), to_chars(text, local_end),
                            message["ruleId"], message["message"]))
    return marks


def overlaps(mark, span):
    return mark[0] < span[1] and span[0] < mark[1]


def score(rows, marks, kinded):
    found, total = collections.Counter(), collections.Counter()
    false_alarms, clean_lines, clean_lines_marked, stray = 0, 0, 0, 0
    misses, alarms = [], []
    for row, row_marks in zip(rows, marks):
        if row["kind"] == "clean":
            clean_lines += 1
            false_alarms += len(row_marks)
            clean_lines_marked += bool(row_marks)
            alarms.extend((row, m) for m in row_marks)
            continue
        total[row["kind"]] += 1
        spans = expected_spans(row)
        hit = any(overlaps(m, s) for m in row_marks for s in spans
                  if not kinded or m[2] == row["kind"])
        found[row["kind"]] += hit
        if not hit:
            misses.append((row, row_marks))
        stray += sum(1 for m in row_marks if not any(overlaps(m, s) for s in spans))
    return {"found": found, "total": total, "false_alarms": false_alarms,
            "clean_lines": clean_lines, "clean_lines_marked": clean_lines_marked,
            "stray": stray, "misses": misses, "alarms": alarms}


def percent(a, b):
    return f"{100.0 * a / b:5.1f} %" if b else "    – "


def report(part, results):
    names = list(results)
    print(f"\n## {part} ({PARTS[part]})\n")
    print("| kind | lines | " + " | ".join(f"{n} recall" for n in names) + " |")
    print("|---|---:|" + "---:|" * len(names))
    first = results[names[0]]
    for kind in KINDS:
        if not first["total"][kind]:
            continue
        cells = [f"{percent(r['found'][kind], r['total'][kind])} ({r['found'][kind]})"
                 for r in results.values()]
        print(f"| {kind} | {first['total'][kind]} | " + " | ".join(cells) + " |")
    all_found = [sum(r["found"].values()) for r in results.values()]
    all_total = sum(first["total"].values())
    print(f"| all faults | {all_total} | " + " | ".join(
        f"{percent(f, all_total)} ({f})" for f in all_found) + " |")
    print(f"| false alarms per 100 clean lines ({first['clean_lines']} lines) | | " + " | ".join(
        f"{100.0 * r['false_alarms'] / r['clean_lines']:.1f} ({r['false_alarms']} marks on "
        f"{r['clean_lines_marked']} lines)" for r in results.values()) + " |")
    print("| stray marks on fault lines | | " + " | ".join(
        str(r["stray"]) for r in results.values()) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--proofread", default=os.path.join(
        HERE, "..", "..", "build", "reading", "fumikura-proofread"))
    parser.add_argument("--no-textlint", action="store_true")
    parser.add_argument("--show-misses", action="store_true",
                        help="list our misses and false alarms (for the tuning part only)")
    parser.add_argument("parts", nargs="*", default=["tuning", "heldout"])
    args = parser.parse_args()
    for part in args.parts:
        rows = read_part(part)
        ours = score(rows, run_ours(args.proofread, rows), kinded=True)
        results = {"fumikura-proofread": ours}
        if not args.no_textlint:
            results["textlint"] = score(rows, run_textlint(rows), kinded=False)
        report(part, results)
        if args.show_misses and part == "tuning":
            print("\nmisses:")
            for row, m in ours["misses"]:
                print(f"  {row['kind']}\t{row['text']}\t{row['expected']}\t{m}")
            print("false alarms:")
            for row, m in ours["alarms"]:
                print(f"  {row['text']}\t{m}")


if __name__ == "__main__":
    main()
