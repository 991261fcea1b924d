#!/usr/bin/python3
"""Measures the reading conversion on the evaluation set against two anchors.

For each line of readings.tsv, the tuning part, and of readings-heldout.tsv, the held-out part
(text, TAB, reference reading, and optionally more TAB-separated readings that are accepted too;
a line "#kind: NAME" starts the lines of one kind), it takes the reading of:
  - our converter (build/fumikura-reading, MeCab with the rule layer);
  - raw MeCab: the dictionary's reading of each word, katakana made hiragana, the surface where a
    word has no reading; white space is kept where it was, as MeCab itself drops it;
  - KAKASI (kanji and katakana to hiragana).
and prints exact-line accuracy and character error rate (edit distance to the nearest accepted
reading over the first reading's length), for each part, and ours per kind.

Usage: reading/eval/evaluate.py [--build build] [--dictionary DIR]... [--unidic DIR]
                                  [--part tuning|heldout|both] [--show] [--no-kakasi]
"""

import argparse
import collections
import csv
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(path):
    """(text, accepted readings, kind) for each line; lines before any "#kind:" are "earlier"."""
    lines, kind = [], "earlier"
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#kind:"):
                kind = line[len("#kind:"):].strip()
            if not line or line.startswith("#"):
                continue
            text, *readings = line.split("\t")
            if not readings:
                raise ValueError(f"{path}: no reading for {text}")
            lines.append((text, readings, kind))
    return lines


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def run(command, lines):
    result = subprocess.run(command, input="".join(l + "\n" for l in lines).encode(),
                            capture_output=True, check=True, timeout=60)
    out = result.stdout.decode("utf-8", errors="replace").split("\n")
    return out[: len(lines)]


def ours(build, dictionary, texts):
    command = [os.path.join(build, "reading", "fumikura-reading")]
    if dictionary:
        command += ["--dictionary", dictionary]
    return run(command, texts)


def raw_mecab(dictionary, texts, reading_field):
    """The dictionary's reading per word, through MeCab's command line."""
    chunks = []
    for text in texts:
        chunks += [c for c in re.split(r"(\s+)", text) if c and not c.isspace()]
    out = subprocess.run(["mecab", "-r", "/dev/null", "-d", dictionary],
                         input="".join(c + "\n" for c in chunks), capture_output=True,
                         text=True, check=True).stdout
    readings, current = [], []
    for line in out.split("\n"):
        if line == "EOS":
            readings.append("".join(current))
            current = []
        elif line:
            surface, _, feature = line.partition("\t")
            fields = next(csv.reader([feature]))
            reading = fields[reading_field] if len(fields) > reading_field else ""
            current.append(hiragana(reading) if reading and reading != "*" else surface)
    results, k = [], 0
    for text in texts:
        parts = []
        for c in re.split(r"(\s+)", text):
            if not c:
                continue
            if c.isspace():
                parts.append(c)
            else:
                parts.append(readings[k])
                k += 1
        results.append("".join(parts))
    return results


def kakasi(texts, runs=5):
    """KAKASI's reading of each line, one line per run of the program.

    KAKASI 2.3 reads memory it never wrote for characters outside JIS X 0208 (①, some full-width
    signs, half-width kana with -kH, which is why that option is not used), so its output for such
    a line changes from run to run and now and then never ends. Each line is therefore read
    `runs` times, an output that runs past 1000 bytes counts as empty, and the most frequent
    output counts.
    """
    readings = []
    for text in texts:
        outputs = []
        for _ in range(runs):
            try:
                result = subprocess.run(
                    ["sh", "-c", "kakasi -i utf8 -o utf8 -JH -KH | head -c 1000"],
                    input=(text + "\n").encode(), capture_output=True, timeout=10)
                # An output that runs on is no reading: it counts as an empty one.
                output = b"" if len(result.stdout) >= 1000 else result.stdout
                outputs.append(output.decode("utf-8", errors="replace").split("\n")[0])
            except subprocess.TimeoutExpired:
                outputs.append("")
        readings.append(collections.Counter(outputs).most_common(1)[0][0])
    return readings


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def score(references, readings):
    """references: the accepted readings of each line."""
    exact = sum(h in r for r, h in zip(references, readings))
    errors = sum(min(distance(a, h) for a in r) for r, h in zip(references, readings))
    characters = sum(len(r[0]) for r in references)
    return exact / len(references), errors / characters


def measure(args, lines, title):
    texts = [t for t, _, _ in lines]
    references = [r for _, r, _ in lines]
    dictionaries = args.dictionary or ["/var/lib/mecab/dic/ipadic-utf8"]

    rows, kinds = [], []
    for dictionary in dictionaries:
        name = os.path.basename(dictionary.rstrip("/"))
        readings = ours(args.build, dictionary if args.dictionary else None, texts)
        rows.append((f"Fumikura ({name})", score(references, readings)))
        if not kinds:
            for kind in dict.fromkeys(k for _, _, k in lines):
                pick = [i for i, (_, _, k) in enumerate(lines) if k == kind]
                kinds.append((kind, len(pick), score([references[i] for i in pick],
                                                     [readings[i] for i in pick])))
        if args.show:
            for text, reference, reading in zip(texts, references, readings):
                if reading not in reference:
                    print(f"{text}\n  want {reference[0]}\n  got  {reading}", file=sys.stderr)
        rows.append((f"raw MeCab ({name})", score(references, raw_mecab(dictionary, texts, 7))))
    if args.unidic:
        rows.append(("raw MeCab (unidic)", score(references, raw_mecab(args.unidic, texts, 20))))
    if not args.no_kakasi:
        rows.append(("KAKASI", score(references, kakasi(texts))))

    print(f"{title}: {len(lines)} lines, {sum(len(r[0]) for r in references)} characters of "
          "reference\n")
    print("| Converter | Exact lines | Character error rate |")
    print("|---|---|---|")
    for name, (exact, cer) in rows:
        print(f"| {name} | {exact * 100:.1f} % | {cer * 100:.2f} % |")
    print("\n| Kind (Fumikura) | Lines | Exact lines | Character error rate |")
    print("|---|---|---|---|")
    for kind, count, (exact, cer) in kinds:
        print(f"| {kind} | {count} | {exact * 100:.1f} % | {cer * 100:.2f} % |")
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--set", default=os.path.join(HERE, "readings.tsv"),
                        help="the tuning part")
    parser.add_argument("--heldout", default=os.path.join(HERE, "readings-heldout.tsv"),
                        help="the held-out part")
    parser.add_argument("--part", choices=["tuning", "heldout", "both"], default="both")
    parser.add_argument("--dictionary", action="append", default=[],
                        help="a MeCab dictionary of the IPADIC layout (default: the build's)")
    parser.add_argument("--unidic", help="also measure raw MeCab with this UniDic")
    parser.add_argument("--no-kakasi", action="store_true", help="leave KAKASI out")
    parser.add_argument("--show", action="store_true", help="print the lines ours gets wrong")
    args = parser.parse_args()

    if args.part in ("tuning", "both"):
        measure(args, load(args.set), "Tuning part")
    if args.part in ("heldout", "both"):
        measure(args, load(args.heldout), "Held-out part")


if __name__ == "__main__":
    main()
