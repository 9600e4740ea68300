#!/usr/bin/env python3
"""Does a speech recogniser hear the key word of every spoken line a child must understand?

The key words are the game's own: each catalogue item's name (its name line and its praise
line), the spoken numbers of the dot game and the letter of each letters prompt, told apart
from all 26. A closed-set recogniser gets a grammar of just
those words behind the praise openings the lines use, so it has to pick one key word per
line; a line counts as heard when the key word it picks is the one the line says. This is a
rough stand-in for a listening child: a synthetic voice the recogniser cannot place among
similar words is one a small child may mishear too.

    python3 assets/scripts/speech_check.py [--all] [--min 95] [--setting NAME ...]

--all also prints what the open-vocabulary model hears, to judge the misses. Exits 77 (a
skipped test) when sox, pocketsphinx_continuous or the en-us model are not installed:
Debian packages sox libsox-fmt-all pocketsphinx pocketsphinx-en-us.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import numbers_items as items  # noqa: E402

SOUNDS = items.ASSETS / "sounds"
LINES = SOUNDS / "LINES.tsv"
MODEL = Path("/usr/share/pocketsphinx/model/en-us")
SKIP = 77

NUMBERS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
           "eleven", "twelve", "thirteen", "fourteen"]
LETTERS = "abcdefghijklmnopqrstuvwxyz"
# A plural the praise lines say for an item named in the singular.
PLURALS = {"shoe": "shoes"}

# How a line is fed to the recogniser: what sox does to it on the way and the decoder's
# options. "plain" is the one the pass mark applies to; the others help to judge a miss:
# a small tablet speaker that loses the bass, a front end that leaves the signal as it is,
# and a decoder that keeps more guesses alive.
SETTINGS = {
    "plain": {"sox": [], "args": []},
    "speaker": {"sox": ["highpass", "250"], "args": []},
    "no-denoise": {"sox": [], "args": ["-remove_noise", "no"]},
    "wide-beam": {"sox": [], "args": ["-beam", "1e-60", "-wbeam", "1e-50", "-pbeam", "1e-60"]},
}


def words(text):
    return re.findall(r"[a-z']+", text.lower())


def read_lines():
    table = {}
    with open(LINES, encoding="utf-8") as f:
        for row in f:
            row = row.rstrip("\n")
            if row and not row.startswith("#"):
                name, text = row.split("\t")
                table[name] = text.lstrip("+~")
    return table


def key_lines(lines, catalogue):
    """[(sound name, sentence, key word, key set)] for every line whose key word a child must
    catch. The key set is what the line's key word must be told apart from: the names (items
    and numbers, which a child hears in the same games) or the letters."""
    out, seen = [], set()
    for _, item in sorted(catalogue.items()):
        name = item["name"]
        for sound in (item["sound"], item["praise"]):
            if sound in seen:
                continue
            seen.add(sound)
            said = " ".join(words(lines[sound]))
            key = PLURALS.get(name, name)
            if not said.endswith(key):
                key = name
            out.append((sound, lines[sound], key, "names"))
    for n, word in enumerate(NUMBERS, 1):
        sound = f"_{n}"
        if sound in lines:
            out.append((sound, lines[sound], word, "names"))
    for sound, text in sorted(lines.items()):
        letter = re.fullmatch(r"letters([a-z])Mp3", sound)
        if letter:
            out.append((sound, text, letter.group(1), "letters"))
    return out


def spelling(word, table):
    """Pronunciation of a word from the model's dictionary; a compound missing from it
    ("hairbrush") is spelled as its two parts run together."""
    if word in table:
        return table[word]
    for cut in range(2, len(word) - 1):
        if word[:cut] in table and word[cut:] in table:
            return table[word[:cut]] + " " + table[word[cut:]]
    raise SystemExit(f"no pronunciation for {word!r}")


def grammar_and_dictionary(cases, group, tmp):
    keys = {k for _, _, k, g in cases if g == group}
    if group == "letters":
        keys |= set(LETTERS)    # a letter must be told apart from all 26, not only the asked
    keys = sorted(keys)
    openings = set()
    for _, text, key, g in cases:
        if g != group:
            continue
        said = " ".join(words(text))
        rest = said[:-len(key)].strip()
        if rest:
            openings.add(rest)
    grammar = (f"#JSGF V1.0;\ngrammar {group};\n"
               "public <line> = [<opening>] <key>;\n"
               f"<opening> = {' | '.join(sorted(openings))};\n"
               f"<key> = {' | '.join(keys)};\n")
    vocabulary = {w for phrase in keys + sorted(openings) for w in phrase.split()}
    table = {}
    with open(MODEL / "cmudict-en-us.dict", encoding="utf-8") as f:
        for row in f:
            word, _, phones = row.strip().partition(" ")
            if "(" not in word:
                table.setdefault(word, phones.strip())
    gram = os.path.join(tmp, f"{group}.gram")
    dic = os.path.join(tmp, f"{group}.dict")
    with open(gram, "w", encoding="utf-8") as f:
        f.write(grammar)
    with open(dic, "w", encoding="utf-8") as f:
        for w in sorted(vocabulary):
            f.write(f"{w} {spelling(w, table)}\n")
    return gram, dic, keys


def decode(path, setting, tmp, language):
    conf = SETTINGS[setting]
    wav = os.path.join(tmp, f"{Path(path).stem}.{setting}.wav")
    # The recogniser needs a little silence around the words to find where they start.
    subprocess.run(["sox", "-R", "-V1", str(path), "-r", "16000", "-b", "16", "-c", "1", wav]
                   + conf["sox"] + ["pad", "0.4", "0.4"], check=True)
    done = subprocess.run(["pocketsphinx_continuous", "-infile", wav, "-hmm",
                           str(MODEL / "en-us"), "-logfn", os.devnull] + conf["args"] + language,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          check=True)
    return " ".join(done.stdout.split())


def picked_key(heard, keys):
    """The key word at the end of what the grammar let the recogniser hear."""
    for key in sorted(keys, key=len, reverse=True):
        if heard == key or heard.endswith(" " + key):
            return key
    return ""


def tools_missing():
    missing = [t for t in ("sox", "pocketsphinx_continuous") if not shutil.which(t)]
    if not (MODEL / "en-us").is_dir():
        missing.append(str(MODEL))
    return missing


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--all", action="store_true", help="also print the open-vocabulary result")
    ap.add_argument("--min", type=float, default=95.0, help="pass mark in per cent")
    ap.add_argument("--setting", action="append", choices=sorted(SETTINGS),
                    help="decode with this setting too (repeatable)")
    ap.add_argument("names", nargs="*", help="check only these sound names")
    args = ap.parse_args(argv)
    missing = tools_missing()
    if missing:
        print("speech check skipped: needs " + ", ".join(missing) +
              " (Debian: sox libsox-fmt-all pocketsphinx pocketsphinx-en-us)")
        return SKIP
    every = key_lines(read_lines(), items.load_catalogue())
    # The grammars always hold every key word, so a line checked alone is judged as in the game.
    cases = [c for c in every if not args.names or c[0] in args.names]
    settings = ["plain"] + [s for s in (args.setting or []) if s != "plain"]
    with tempfile.TemporaryDirectory(prefix="glimmer-speech-") as tmp:
        closed, keys = {}, {}
        for group in sorted({c[3] for c in every}):
            gram, dic, keys[group] = grammar_and_dictionary(every, group, tmp)
            closed[group] = ["-jsgf", gram, "-dict", dic]
        open_lm = ["-lm", str(MODEL / "en-us.lm.bin"), "-dict", str(MODEL / "cmudict-en-us.dict")]
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for sound, _, _, group in cases:
                path = SOUNDS / f"{sound}.ogg"
                for s in settings:
                    jobs[(sound, s)] = pool.submit(decode, path, s, tmp, closed[group])
                if args.all:
                    jobs[(sound, "open")] = pool.submit(decode, path, "plain", tmp, open_lm)
            heard = {k: j.result() for k, j in jobs.items()}
    right = 0
    misses = []
    for sound, text, key, group in cases:
        got = {s: picked_key(heard[(sound, s)], keys[group]) for s in settings}
        ok = got["plain"] == key
        right += ok
        mark = "ok  " if ok else "MISS"
        extra = "".join(f"  {s}: {got[s] or '-'}" for s in settings[1:])
        if args.all:
            extra += f"  open: {heard[(sound, 'open')] or '-'}"
        print(f"{mark} {sound:24} {text:30} heard {got['plain'] or '-':14}{extra}")
        if not ok:
            misses.append(sound)
    share = 100.0 * right / max(1, len(cases))
    print(f"key word heard in {right} of {len(cases)} lines ({share:.1f} %)"
          + (f"; missed: {', '.join(misses)}" if misses else ""))
    return 0 if share >= args.min else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
