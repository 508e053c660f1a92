#!/usr/bin/env python3
"""Select the built-in call-sign list from a list of real calls.

Usage: tools/select_calls.py [SOURCE] [-o OUTPUT]

SOURCE is a plain list of call signs, one a line, such as the contest calls that
Debian's qrq package ships (/usr/share/qrq/callbase.qcb, the default).
OUTPUT defaults to data/calls.txt beside this script's folder.

The list written holds 6,004 entries, one a line, each line ending in LF (so an
empty entry is an empty line and the file ends in LF): 6,000 calls and 4 empty
strings in a fixed, unsorted order, with the exact shape the program's
simulator expects (lengths, strokes, digits and repeats, see TARGETS below).

Every call in the output is taken unchanged from the source; none is made up.
The selection is deterministic: a fixed seed, the source's own line order, and
no iteration over dicts or sets whose order could matter.  The script checks
every count on what it wrote and exits non-zero if any is off.

The program never reads this file at run time and its build never runs this
script: the list is committed and compiled in by cmake/EmbedCalls.cmake.
"""

import argparse
import os
import random
import re
import sys

SEED = 20240105
CALL_COUNT = 6000
EMPTY_COUNT = 4

# Entries per call length.
LENGTHS = {3: 13, 4: 1278, 5: 2711, 6: 1872, 7: 39, 8: 52, 9: 21, 10: 12, 11: 2}
# Entries by the number of "/" they hold.
STROKES = {0: 5864, 1: 132, 2: 4}
# Entries with a "/" by the number of characters after the first "/" (4 means 4 to 8).
TAILS = {1: 71, 2: 8, 3: 14, 4: 43}
# Entries by the number of digits they hold.
DIGITS = {1: 5375, 2: 603, 3: 22}
BEGIN_DIGIT = 175
END_DIGIT = 48
DISTINCT = 4570
# How many distinct calls occur that many times; the rest occur once.
MULTIPLES = {2: 564, 3: 167, 4: 73, 5: 31, 6: 16, 7: 2, 8: 5, 9: 3, 10: 3, 12: 1}
REPEATS_OF_EARLIER = 1433  # empty strings counted as one value
EMPTY_REPEATS = 3

CALL_RE = re.compile(r"[A-Z0-9/]+")


def tail_bucket(call):
    """0 for no "/", else the characters after the first "/" (1, 2, 3 or 4 for 4 to 8)."""
    if "/" not in call:
        return 0
    n = len(call) - call.index("/") - 1
    return min(n, 4) if n <= 8 else 9


def acceptable(call):
    """True when a call can stand in the list at all, whatever the counts."""
    if not CALL_RE.fullmatch(call):
        return False
    digits = sum(ch.isdigit() for ch in call)
    if not 1 <= digits <= 3:
        return False
    strokes = call.count("/")
    if strokes == 0:
        return 3 <= len(call) <= 7
    return (strokes <= 2 and 6 <= len(call) <= 11 and call[0] != "/" and call[-1] != "/"
            and "//" not in call and tail_bucket(call) != 9)


def features(call):
    """The count bins one entry of this call adds to."""
    return (
        ("len", len(call)),
        ("strokes", call.count("/")),
        ("tail", tail_bucket(call)),
        ("digits", sum(ch.isdigit() for ch in call)),
        ("begin", call[0].isdigit()),
        ("end", call[-1].isdigit()),
    )


def targets():
    t = {}
    for k, v in LENGTHS.items():
        t[("len", k)] = v
    for k, v in STROKES.items():
        t[("strokes", k)] = v
    t[("tail", 0)] = STROKES[0]
    for k, v in TAILS.items():
        t[("tail", k)] = v
    for k, v in DIGITS.items():
        t[("digits", k)] = v
    t[("begin", True)] = BEGIN_DIGIT
    t[("begin", False)] = CALL_COUNT - BEGIN_DIGIT
    t[("end", True)] = END_DIGIT
    t[("end", False)] = CALL_COUNT - END_DIGIT
    return t


def check_targets_consistent():
    """The stated counts must agree with each other before anything can match them."""
    errors = []
    if sum(LENGTHS.values()) != CALL_COUNT:
        errors.append("lengths do not add up to the call count")
    if sum(STROKES.values()) != CALL_COUNT:
        errors.append("stroke counts do not add up to the call count")
    if sum(TAILS.values()) != STROKES[1] + STROKES[2]:
        errors.append("tail counts do not add up to the calls with a stroke")
    if sum(DIGITS.values()) != CALL_COUNT:
        errors.append("digit counts do not add up to the call count")
    repeated = sum(MULTIPLES.values())
    singles = DISTINCT - repeated
    if singles + sum(k * v for k, v in MULTIPLES.items()) != CALL_COUNT:
        errors.append("repeat counts do not add up to the call count")
    if CALL_COUNT - DISTINCT + EMPTY_COUNT - 1 != REPEATS_OF_EARLIER:
        errors.append("repeats of earlier entries disagree with the distinct count")
    if EMPTY_COUNT - 1 != EMPTY_REPEATS:
        errors.append("empty repeats disagree with the empty count")
    # Calls without "/" have 3 to 7 characters, so the longer ones all hold one.
    if sum(v for k, v in LENGTHS.items() if k >= 8) > STROKES[1] + STROKES[2]:
        errors.append("more long calls than calls with a stroke")
    return errors


def read_source(path):
    """The acceptable calls of the source, once each, in the source's order."""
    seen = set()
    calls = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            call = line.strip()
            if call and call not in seen and acceptable(call):
                seen.add(call)
                calls.append(call)
    return calls


def multiplicities():
    """The occurrence count of each distinct call, largest first."""
    m = []
    for k in sorted(MULTIPLES, reverse=True):
        m += [k] * MULTIPLES[k]
    m += [1] * (DISTINCT - len(m))
    return m


def select(calls, rng):
    """Pick DISTINCT calls and give each an occurrence count so that every target is met.

    A plain local search: start from a random pick, then replace a picked call by an
    unpicked one, or swap the counts of two picked calls, whenever that brings the
    totals no further from the targets.
    """
    goal = targets()
    feats = [features(c) for c in calls]
    mult = multiplicities()
    order = list(range(len(calls)))
    rng.shuffle(order)
    chosen = order[:DISTINCT]
    spare = order[DISTINCT:]

    have = {k: 0 for k in goal}

    def add(idx, times):
        for f in feats[idx]:
            have[f] += times

    for slot, idx in enumerate(chosen):
        add(idx, mult[slot])

    def error_after(changes):
        """Total distance from the targets after applying {bin: delta}."""
        return sum(abs(have[k] + changes.get(k, 0) - goal[k]) for k in goal)

    def delta(pairs):
        d = {}
        for idx, times in pairs:
            for f in feats[idx]:
                d[f] = d.get(f, 0) + times
        return d

    err = error_after({})
    steps = 0
    while err > 0:
        steps += 1
        if steps > 5_000_000:
            raise SystemExit("select_calls: the search did not meet the counts; "
                             "the source may lack calls of some shape")
        if rng.random() < 0.5:
            slot = rng.randrange(DISTINCT)
            j = rng.randrange(len(spare))
            old, new = chosen[slot], spare[j]
            d = delta([(old, -mult[slot]), (new, mult[slot])])
            e = error_after(d)
            if e <= err:
                for k, v in d.items():
                    have[k] += v
                chosen[slot], spare[j] = new, old
                err = e
        else:
            a = rng.randrange(DISTINCT)
            b = rng.randrange(DISTINCT)
            if mult[a] == mult[b]:
                continue
            diff = mult[b] - mult[a]
            d = delta([(chosen[a], diff), (chosen[b], -diff)])
            e = error_after(d)
            if e <= err:
                for k, v in d.items():
                    have[k] += v
                chosen[a], chosen[b] = chosen[b], chosen[a]
                err = e
    return [(calls[idx], mult[slot]) for slot, idx in enumerate(chosen)]


def arrange(picked, rng):
    """Lay the entries out in a fixed random order, the empty strings among them."""
    entries = []
    for call, times in picked:
        entries += [call] * times
    rng.shuffle(entries)
    for _ in range(EMPTY_COUNT):
        entries.insert(rng.randrange(len(entries) + 1), "")
    return entries


def verify(entries):
    """Every count of the list; returns the list of what is off."""
    errors = []

    def expect(name, got, want):
        if got != want:
            errors.append(f"{name}: {got}, expected {want}")

    calls = [e for e in entries if e]
    expect("entries", len(entries), CALL_COUNT + EMPTY_COUNT)
    expect("empty entries", len(entries) - len(calls), EMPTY_COUNT)
    expect("calls", len(calls), CALL_COUNT)
    expect("calls of bad characters", sum(not CALL_RE.fullmatch(c) for c in calls), 0)
    for k, v in LENGTHS.items():
        expect(f"calls of length {k}", sum(len(c) == k for c in calls), v)
    expect("calls of another length", sum(len(c) not in LENGTHS for c in calls), 0)
    plain = [c for c in calls if "/" not in c]
    stroked = [c for c in calls if "/" in c]
    expect("calls without /", len(plain), STROKES[0])
    expect("calls without / outside 3..7", sum(not 3 <= len(c) <= 7 for c in plain), 0)
    expect("calls with /", len(stroked), STROKES[1] + STROKES[2])
    expect("calls with two /", sum(c.count("/") == 2 for c in stroked), STROKES[2])
    expect("calls with more than two /", sum(c.count("/") > 2 for c in stroked), 0)
    expect("calls with / outside 6..11", sum(not 6 <= len(c) <= 11 for c in stroked), 0)
    expect("calls beginning or ending with /",
           sum(c[0] == "/" or c[-1] == "/" for c in stroked), 0)
    after = [len(c) - c.index("/") - 1 for c in stroked]
    for k in (1, 2, 3):
        expect(f"calls with {k} after the first /", sum(n == k for n in after), TAILS[k])
    expect("calls with 4 to 8 after the first /", sum(4 <= n <= 8 for n in after), TAILS[4])
    digits = [sum(ch.isdigit() for ch in c) for c in calls]
    for k, v in DIGITS.items():
        expect(f"calls with {k} digits", sum(n == k for n in digits), v)
    expect("calls beginning with a digit", sum(c[0].isdigit() for c in calls), BEGIN_DIGIT)
    expect("calls ending with a digit", sum(c[-1].isdigit() for c in calls), END_DIGIT)

    occurrences = {}
    for c in calls:
        occurrences[c] = occurrences.get(c, 0) + 1
    expect("distinct calls", len(occurrences), DISTINCT)
    histogram = {}
    for n in occurrences.values():
        if n > 1:
            histogram[n] = histogram.get(n, 0) + 1
    expect("calls by occurrences", dict(sorted(histogram.items())), dict(sorted(MULTIPLES.items())))
    seen = set()
    repeats = empty_repeats = 0
    for e in entries:
        if e in seen:
            repeats += 1
            empty_repeats += e == ""
        seen.add(e)
    expect("entries repeating an earlier one", repeats, REPEATS_OF_EARLIER)
    expect("empty entries repeating an earlier one", empty_repeats, EMPTY_REPEATS)
    if entries == sorted(entries) or entries == sorted(entries, reverse=True):
        errors.append("the order is sorted")
    return errors


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source", nargs="?", default="/usr/share/qrq/callbase.qcb")
    parser.add_argument("-o", "--output", default=os.path.join(here, "..", "data", "calls.txt"))
    args = parser.parse_args()

    errors = check_targets_consistent()
    if errors:
        for e in errors:
            print("select_calls: inconsistent counts:", e, file=sys.stderr)
        return 1

    try:
        calls = read_source(args.source)
    except OSError as e:
        print(f"select_calls: cannot read {args.source}: {e.strerror}", file=sys.stderr)
        return 1
    if len(calls) < DISTINCT:
        print(f"select_calls: {args.source} holds only {len(calls)} usable calls", file=sys.stderr)
        return 1

    rng = random.Random(SEED)
    entries = arrange(select(calls, rng), rng)
    errors = verify(entries)
    if errors:
        for e in errors:
            print("select_calls:", e, file=sys.stderr)
        return 1

    text = "".join(e + "\n" for e in entries)
    tmp = args.output + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    os.replace(tmp, args.output)

    # Check what actually landed on disk, line ends included.
    with open(args.output, encoding="ascii", newline="") as f:
        written = f.read()
    if not written.endswith("\n") or "\r" in written:
        print("select_calls: the written file does not end each line in LF", file=sys.stderr)
        return 1
    errors = verify(written[:-1].split("\n"))
    for e in errors:
        print("select_calls: written file:", e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
