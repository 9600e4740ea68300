"""What the generators share for writing their outputs and for their --check mode.

A generator makes every file it owns as text, keyed by its path under assets/. Written, only the
files whose text changed are touched; checked, nothing is written and every committed file that
differs from what the tables make (or that no table makes any more) is a fault, so a hand edit or
a forgotten run fails the asset tests.
"""
import sys
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent


def write(made):
    """Writes the changed files of `made` ({path under assets/: text}); returns how many."""
    changed = 0
    for rel, text in sorted(made.items()):
        path = ASSETS / rel
        if path.exists() and path.read_text(encoding="utf-8") == text:
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        changed += 1
    return changed


def stale(made, owned=()):
    """Paths whose committed text is not what was made; `owned` are globs under assets/ whose
    every file the generator makes, so a file left there by an older table counts too."""
    out = [rel for rel, text in sorted(made.items())
           if not (ASSETS / rel).exists() or (ASSETS / rel).read_text(encoding="utf-8") != text]
    for pattern in owned:
        out += sorted(str(p.relative_to(ASSETS)) + " (no longer made)" for p in ASSETS.glob(pattern)
                      if str(p.relative_to(ASSETS)) not in made)
    return out


def check(what, made, owned=()):
    """The --check mode: exit status 1 and one line per stale file."""
    faults = stale(made, owned)
    if faults:
        print(f"{what}: out of date; run the generator and commit its output:", file=sys.stderr)
        for f in faults:
            print("  " + f, file=sys.stderr)
        return 1
    print(f"{what}: up to date ({len(made)} files)")
    return 0
