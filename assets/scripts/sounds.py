#!/usr/bin/env python3
"""Render every sound of Glimmerdell into assets/sounds/ and write assets/symbols/sounds.json.

The rendered OGG files are committed, so building the game needs none of this; run it only
to change a line, a recipe or the tune.

Packages (Debian 12): python3 festival festvox-us-slt-hts sox libsox-fmt-all vorbis-tools
For --check with --recognise also: pocketsphinx pocketsphinx-en-us
(speech_check.py, beside this script, tells whether the key word of each line is heard.)

Run from anywhere:
    assets/scripts/sounds.sh                 render all 117 sounds, write sounds.json
    assets/scripts/sounds.sh congratz1 bow   render only these names (sounds.json is still complete)
    assets/scripts/sounds.sh --check         print duration, size and levels of every file
    assets/scripts/sounds.sh --check --recognise 12
                                             ... and run the speech recogniser on 12 spoken lines
                                             picked by a fixed seed, then check that each
                                             letter prompt's letter is told apart from all 26

Inputs beside the output: assets/sounds/LINES.tsv (name and sentence of every spoken line) and
assets/sounds/LEXICON.scm (pronunciation fixes loaded into Festival).

Every output is a pure function of these inputs and the tool versions: the voice is
deterministic, sox runs repeatable (-R: fixed seed for noise and dither), every random choice
comes from a seeded generator, and each Ogg stream gets a serial number derived from its name.
Running it twice gives the same bytes.

Speech: Festival with the festvox-us-slt-hts voice, slowed to 90 % tempo with the pitch kept
(children follow a slower voice; a raised pitch hurts intelligibility; a line marked "~" in
LINES.tsv to 80 %), trimmed, brought to about
-16 dBFS RMS, faded, mono 22050 Hz Vorbis. Effects and the music loop are sox recipes; the music
sits about 4 dB under the speech so a spoken line is always heard over it. The music file is
exactly one period of the tune, with everything that rings past its end folded back onto its
start, so it loops without a seam.
"""

import concurrent.futures
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ASSETS, "sounds")
LINES = os.path.join(SOUNDS, "LINES.tsv")
LEXICON = os.path.join(SOUNDS, "LEXICON.scm")
TABLE = os.path.join(ASSETS, "symbols", "sounds.json")

RATE = 22050
SOX = ["sox", "-R", "-V1"]
SPEECH_RMS_DB = -16.0
MUSIC_RMS_DB = -20.0
EFFECT_PEAK_DB = -3.0
PEAK_CEILING_DB = -1.0
TEMPO = 0.9               # children follow a slower voice
SLOW_TEMPO = 0.8          # for a short word the voice says too briskly to be caught
SPEECH_QUALITY = "2"      # Vorbis -q: about 45 kbit/s for speech at 22 kHz mono
EFFECT_QUALITY = "3"

EFFECTS = ["butonchecklist", "butoninterfata", "flipCardMp3", "puzzleGoodMp3", "aplauzeMp3"]
MUSIC = "ingameSound"


def run(cmd, text=True):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=text)
    if done.returncode != 0:
        err = done.stderr if text else done.stderr.decode(errors="replace")
        raise SystemExit("failed: %s\n%s" % (" ".join(cmd), err))
    return done


def stats(path):
    """Peak and RMS level in dBFS, and length in seconds, of a mono file."""
    out = run(SOX + [path, "-n", "stats"]).stderr
    def num(label):
        m = re.search(r"^" + re.escape(label) + r"\s+(-?[\d.]+|-inf)", out, re.M)
        return float(m.group(1)) if m else float("-inf")
    return {"peak": num("Pk lev dB"), "rms": num("RMS lev dB"), "length": num("Length s")}


def nsamples(path):
    return int(run(["soxi", "-s", path]).stdout)


def samples(seconds):
    return int(round(seconds * RATE))


def serial(name):
    return str(zlib.crc32(name.encode()) & 0x7FFFFFFF)


def encode(wav, name, quality):
    out = os.path.join(SOUNDS, name + ".ogg")
    # oggenc writes the stream serial we give it; sox would pick one from the clock.
    run(["oggenc", "-Q", "-q", quality, "-s", serial(name), "-o", out, wav])
    return out


def mix(inputs, out, volumes=None):
    """Sum files sample by sample (no 1/n scaling); shorter inputs are padded with silence."""
    if len(inputs) == 1:
        run(SOX + ["-v", str(volumes[0] if volumes else 1.0), inputs[0], out])
        return
    chunk = 48   # keeps the number of files one sox holds open small
    if len(inputs) > chunk:
        parts = []
        for i in range(0, len(inputs), chunk):
            part = out + ".%d.wav" % i
            mix(inputs[i:i + chunk], part, volumes[i:i + chunk] if volumes else None)
            parts.append(part)
        mix(parts, out)
        for p in parts:
            os.remove(p)
        return
    cmd = SOX + ["-m"]
    for i, f in enumerate(inputs):
        cmd += ["-v", str(volumes[i] if volumes else 1.0), f]
    run(cmd + ["-b", "32", "-e", "floating-point", out])


def reverb(src, dst, params, tail=0.0):
    """Reverb in a sox run of its own: chained with later length-dependent effects, this sox
    version loses half of the audio. The input is brought under full scale first so the
    reverb cannot clip; a tail of silence gives the reverb room to ring out."""
    run(SOX + [src, "-b", "32", "-e", "floating-point", dst, "gain", "-n", "-6",
               "pad", "0", "%.3f" % tail, "reverb"] + params)
    return dst


def normalise_to_rms(src, dst, target_rms, fade_in=0.0, fade_out=0.0):
    """Bring a file to a target RMS, limiting only the peaks that would pass the ceiling."""
    st = stats(src)
    gain = target_rms - st["rms"]
    level = dst + ".level.wav"
    for _ in range(4):
        if st["peak"] + gain <= PEAK_CEILING_DB:
            effects = ["gain", "%.2f" % gain]
        else:
            # Plain gain up to 10 dB under full scale, then a soft knee that lands the loudest
            # syllable on the ceiling; the gain rides inside compand so nothing clips on the way.
            knee = -10.0
            effects = ["compand", "0.001,0.06", "3:-90,%.2f,%.2f,%.2f,%.2f,%.2f" % (
                -90 + gain, knee - gain, knee, st["peak"], PEAK_CEILING_DB), "0", "-90", "0.001"]
        if fade_in or fade_out:
            effects += ["fade", "t", "%.3f" % fade_in, "-0", "%.3f" % fade_out]
        run(SOX + [src, "-b", "32", "-e", "floating-point", level] + effects)
        got = stats(level)["rms"]
        # Squeezing a loud vowel lowers the average too: give that back and squeeze again.
        if abs(got - target_rms) < 0.3:
            break
        gain += target_rms - got
    if nsamples(level) < nsamples(src):
        raise SystemExit("levelling shortened " + src)
    # The compressor's attack lets the odd click through: take the whole line down to meet it.
    over = stats(level)["peak"] - PEAK_CEILING_DB
    run(SOX + [level, "-b", "16", dst] + (["gain", "%.2f" % -over] if over > 0 else []))
    os.remove(level)


# ---------------------------------------------------------------- speech

def read_lines():
    lines = []
    with open(LINES, encoding="utf-8") as f:
        for row in f:
            row = row.rstrip("\n")
            if not row or row.startswith("#"):
                continue
            name, text = row.split("\t")
            marks = text[:len(text) - len(text.lstrip("+~"))]
            tempo = SLOW_TEMPO if "~" in marks else TEMPO
            lines.append((name, text[len(marks):], "+" in marks, tempo))
    return lines


def boop(tmp):
    """A soft falling two-note 'wrong' boop, ahead of the spoken line."""
    out = os.path.join(tmp, "boop.wav")
    if os.path.exists(out):
        return out
    a = os.path.join(tmp, "boop_a.wav")
    b = os.path.join(tmp, "boop_b.wav")
    run(SOX + ["-n", "-r", str(RATE), "-c", "1", a, "synth", "0.13", "triangle", "392:330",
               "lowpass", "900", "fade", "h", "0.01", "0.13", "0.07"])
    run(SOX + ["-n", "-r", str(RATE), "-c", "1", b, "synth", "0.24", "triangle", "294:233",
               "lowpass", "700", "fade", "h", "0.01", "0.24", "0.18", "pad", "%.6f" % 0.11])
    raw = os.path.join(tmp, "boop_raw.wav")
    mix([a, b], raw)
    # Quieter than the voice, and a breath of silence before the words start.
    tmp_out = out + ".tmp.wav"
    run(SOX + [raw, "-b", "16", tmp_out, "gain", "-n", "-9", "pad", "0", "0.09"])
    os.replace(tmp_out, out)
    return out


def speech_bounds(raw):
    """First and last sample worth keeping: where the voice rises out of its floor, widened
    so that the soft start of a "d" or the release of a final "t" is not shaved off."""
    total = nsamples(raw)
    rate = int(run(["soxi", "-r", raw]).stdout)
    def lead(extra):
        rest = run(SOX + [raw, "-t", "raw", "-b", "16", "-e", "signed", "-"] + extra +
                   ["silence", "1", "0.005", "-55d"], text=False).stdout
        return total - len(rest) // 2
    start = max(0, lead([]) - int(0.04 * rate))
    end = min(total, total - lead(["reverse"]) + int(0.06 * rate))
    if end <= start:
        raise SystemExit("no speech in " + raw)
    return start, end


def render_line(name, text, with_boop, tempo, tmp):
    work = os.path.join(tmp, name)
    os.makedirs(work, exist_ok=True)
    txt = os.path.join(work, "line.txt")
    with open(txt, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    raw = os.path.join(work, "raw.wav")
    run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-eval", LEXICON,
         "-o", raw, txt])
    start, end = speech_bounds(raw)
    slow = os.path.join(work, "slow.wav")
    run(SOX + [raw, "-b", "32", "-e", "floating-point", slow, "trim", "%ds" % start,
               "=%ds" % end, "highpass", "60", "tempo", "-s", str(tempo), "rate", "-v", str(RATE)])
    speech = os.path.join(work, "speech.wav")
    normalise_to_rms(slow, speech, SPEECH_RMS_DB, fade_in=0.02, fade_out=0.04)
    final = speech
    if with_boop:
        final = os.path.join(work, "final.wav")
        run(SOX + [boop(tmp), speech, final])
    return encode(final, name, SPEECH_QUALITY)


# ---------------------------------------------------------------- effects

def synth(out, *args, length=None):
    cmd = SOX + ["-n", "-r", str(RATE), "-c", "1", "-b", "32", "-e", "floating-point", out,
                 "synth"]
    if length is not None:
        cmd.append("%.4f" % length)
    run(cmd + [str(a) for a in args])
    return out


def finish_effect(name, raw, tmp, peak=EFFECT_PEAK_DB, extra=()):
    wav = os.path.join(tmp, name + ".wav")
    run(SOX + [raw, "-b", "16", wav] + list(extra) + ["gain", "-n", str(peak)])
    return encode(wav, name, EFFECT_QUALITY)


def effect_butonchecklist(tmp):
    # A falling sine blip with a tiny noise tick on top: a soft, dry tick.
    blip = synth(os.path.join(tmp, "tick_blip.wav"), "sine", "1900:700", "fade", "l", "0.001",
                 "0.045", "0.042", length=0.045)
    tick = synth(os.path.join(tmp, "tick_noise.wav"), "whitenoise", "highpass", "2500",
                 "lowpass", "7000", "fade", "l", "0", "0.008", "0.007", length=0.008)
    raw = os.path.join(tmp, "tick_raw.wav")
    mix([blip, tick], raw, [1.0, 0.35])
    return finish_effect("butonchecklist", raw, tmp, peak=-6, extra=["lowpass", "6000"])


def effect_butoninterfata(tmp):
    # A short rising, quickly damped sine: the "pop" of a bubble, rounded off by a low-pass.
    body = synth(os.path.join(tmp, "pop_body.wav"), "sine", "300:1000", "fade", "l", "0.002",
                 "0.055", "0.05", length=0.055)
    air = synth(os.path.join(tmp, "pop_air.wav"), "pinknoise", "bandpass", "1400", "1.2o",
                "fade", "l", "0", "0.015", "0.014", length=0.015)
    raw = os.path.join(tmp, "pop_raw.wav")
    mix([body, air], raw, [1.0, 0.2])
    return finish_effect("butoninterfata", raw, tmp, peak=-8, extra=["lowpass", "3500"])


def effect_flipCardMp3(tmp):
    # Air past a turning card: overlapping slices of pink noise whose band climbs, like a
    # "fwip", under one swell; then the soft tap of the card landing.
    noise = synth(os.path.join(tmp, "flip_noise.wav"), "pinknoise", length=1.0)
    slices, volumes = [], []
    count, step, length = 9, 0.018, 0.05
    for i in range(count):
        f = os.path.join(tmp, "flip%d.wav" % i)
        centre = 700.0 * (4200.0 / 700.0) ** (i / (count - 1.0))
        # Each slice reads its own stretch of the noise so that neighbours do not comb.
        run(SOX + [noise, "-b", "32", "-e", "floating-point", f, "trim", "%.3f" % (i * 0.1),
                   "%.3f" % length, "sinc", "%.0f-%.0f" % (centre / 1.5, centre * 1.5),
                   "fade", "h", "%.3f" % (length / 2), "%.3f" % length, "%.3f" % (length / 2),
                   "pad", "%.6f" % (i * step)])
        slices.append(f)
        volumes.append(math.sin(math.pi * (i + 0.5) / count))
    tap = synth(os.path.join(tmp, "flip_tap.wav"), "sine", "300:170", "fade", "l", "0.004",
                "0.03", "0.026", "pad", "%.6f" % ((count - 1) * step + length - 0.01),
                length=0.03)
    raw = os.path.join(tmp, "flip_raw.wav")
    mix(slices + [tap], raw, volumes + [0.35])
    return finish_effect("flipCardMp3", raw, tmp, peak=-5)


def bell(out, freq, length, delay):
    # Struck bell: fundamental plus the inharmonic partials that make it shimmer.
    return synth(out, "sine", "%.2f" % freq, "sine", "%.2f" % (freq * 2.76),
                 "sine", "%.2f" % (freq * 5.40),
                 "remix", "1v0.6,2v0.25,3v0.12",
                 "fade", "l", "0.002", "%.3f" % length, "%.3f" % (length - 0.002),
                 "pad", "%.6f" % delay, length=length)


def effect_puzzleGoodMp3(tmp):
    # A quick rising arpeggio of bells (E major), in a small bright room.
    notes = [(1318.5, 0.00), (1661.2, 0.055), (1975.5, 0.11), (2637.0, 0.165)]
    files = [bell(os.path.join(tmp, "chime%d.wav" % i), f, 0.55, d)
             for i, (f, d) in enumerate(notes)]
    raw = os.path.join(tmp, "chime_raw.wav")
    mix(files, raw, [0.8, 0.8, 0.8, 0.9])
    wet = reverb(raw, os.path.join(tmp, "chime_wet.wav"), ["35", "40", "40"], tail=0.4)
    done = os.path.join(tmp, "chime_done.wav")
    run(SOX + [wet, done, "reverse", "silence", "1", "0.01", "-60d", "fade", "t", "0.05",
               "reverse"])
    return finish_effect("puzzleGoodMp3", done, tmp, peak=-4)


def clap_variants(tmp, idx, rnd, noise):
    """Three claps of one pair of hands: one body resonance, a little variation per clap."""
    centre = rnd.uniform(700, 2400)
    width = rnd.uniform(0.8, 1.6)
    length = 0.07
    out = []
    for v in range(3):
        f = os.path.join(tmp, "clap%d_%d.wav" % (idx, v))
        start = rnd.uniform(0.0, 9.0)
        decay = rnd.uniform(0.035, 0.06)
        run(SOX + [noise, "-b", "32", "-e", "floating-point", f, "trim", "%.4f" % start,
                   "%.4f" % length, "bandpass", "%.0f" % (centre * rnd.uniform(0.92, 1.08)),
                   "%.2fo" % width, "highpass", "300",
                   "fade", "l", "0.0008", "%.4f" % length, "%.4f" % decay,
                   "vol", "%.3f" % rnd.uniform(0.6, 1.0)])
        out.append(f)
    return out, samples(length)


def clapper_track(tmp, idx, rnd, noise, total):
    """One person clapping: a personal rate with human jitter, stopping when they tire."""
    claps, clap_len = clap_variants(tmp, idx, rnd, noise)
    period = 1.0 / rnd.uniform(3.6, 5.2)
    # A random phase within the person's own beat keeps the crowd dense, with no lulls.
    t = rnd.uniform(0.0, period) + rnd.uniform(0.0, 0.1)
    stop = total - rnd.uniform(0.0, 0.9)
    times = []
    while t < stop:
        times.append(t)
        t += period * rnd.uniform(0.88, 1.12)
    # Build the track as claps back to back, then insert each gap at a clap boundary.
    sequence = [rnd.choice(claps) for _ in times]
    pads = []
    prev_end = 0
    for i, at in enumerate(times):
        gap = max(0, samples(at) - prev_end)
        pads.append("%ds@%ds" % (gap, i * clap_len))
        prev_end = samples(at) + clap_len
    track = os.path.join(tmp, "clapper%d.wav" % idx)
    run(SOX + sequence + ["-b", "32", "-e", "floating-point", track, "pad"] + pads)
    return track


def cheer(tmp, idx, rnd, word):
    """One voice in the crowd: a short shout, shifted to a different person and placed in time."""
    txt = os.path.join(tmp, "cheer%d.txt" % idx)
    with open(txt, "w") as f:
        f.write(word + "\n")
    raw = os.path.join(tmp, "cheer%d_raw.wav" % idx)
    run(["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)", "-eval", LEXICON, "-o", raw, txt])
    out = os.path.join(tmp, "cheer%d.wav" % idx)
    run(SOX + [raw, "-b", "32", "-e", "floating-point", out,
               "pitch", "%d" % rnd.randint(-500, 400), "tempo", "%.2f" % rnd.uniform(0.85, 1.1),
               "silence", "1", "0.005", "-45d",
               "rate", "-v", str(RATE), "bandpass", "1200", "2.5o",
               "pad", "%.3f" % rnd.uniform(0.15, 1.6)])
    return out


def effect_aplauzeMp3(tmp):
    rnd = random.Random(20240611)
    total = 3.0
    noise = synth(os.path.join(tmp, "clapnoise.wav"), "whitenoise", length=10.0)
    clappers = [clapper_track(tmp, i, rnd, noise, total) for i in range(30)]
    hands = os.path.join(tmp, "hands.wav")
    mix(clappers, hands, [rnd.uniform(0.5, 1.0) for _ in clappers])
    words = ["Yay!", "Hooray!", "Woo hoo!", "Yay!", "Yeah!", "Woo!", "Hooray!", "Yay!", "Whee!"]
    voices = [cheer(tmp, i, rnd, w) for i, w in enumerate(words)]
    crowd = os.path.join(tmp, "crowd.wav")
    mix(voices, crowd, [1.0] * len(voices))
    raw = os.path.join(tmp, "applause_raw.wav")
    # The voices stay about 10 dB under the hands: a cheer behind the clapping.
    mix([hands, crowd], raw, [1.0, 0.4])
    wet = reverb(raw, os.path.join(tmp, "applause_wet.wav"), ["30", "50", "60"])
    shaped = os.path.join(tmp, "applause_shaped.wav")
    run(SOX + [wet, shaped, "trim", "0", "%.2f" % total, "fade", "h", "0.08", "%.2f" % total,
               "1.1"])
    wav = os.path.join(tmp, "aplauzeMp3.wav")
    # Bright noise sounds louder than its RMS: keep it a little under the voice.
    normalise_to_rms(shaped, wav, -20.0)
    return encode(wav, "aplauzeMp3", EFFECT_QUALITY)


# ---------------------------------------------------------------- music

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """'C5', 'F#4' -> Hz (A4 = 440)."""
    m = re.fullmatch(r"([A-G])(#?)(\d)", note)
    semis = NOTE[m.group(1)] + (1 if m.group(2) else 0) + 12 * (int(m.group(3)) + 1)
    return 440.0 * 2 ** ((semis - 69) / 12.0)


BEAT = 0.68                     # seconds; 88 beats a minute, an easy skipping pace
BAR = 4 * BEAT
# Eight bars, then the tune starts again: C, Am, F, G, C, Am, F, G.
CHORDS = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"],
          ["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
BASS = ["C3", "A2", "F2", "G2", "C3", "A2", "F2", "G2"]
# (note, length in beats); each bar adds up to four beats.
MELODY = [
    [("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1)],
    [("A5", .5), ("G5", .5), ("E5", 1), ("C5", 1), ("E5", 1)],
    [("F5", 1), ("A5", 1), ("C6", 1), ("A5", .5), ("G5", .5)],
    [("G5", 1), ("B5", 1), ("D6", 2)],
    [("E5", .5), ("G5", .5), ("C6", 1), ("E6", 1), ("D6", 1)],
    [("C6", 1), ("A5", 1), ("E5", 1), ("A5", 1)],
    [("F5", .5), ("G5", .5), ("A5", 1), ("C6", 1), ("A5", 1)],
    [("G5", 1), ("F5", .5), ("E5", .5), ("D5", 2)],
]


def music_notes():
    """(kind, note, start s, length s, volume) for one period of the tune."""
    events = []
    for bar, chord in enumerate(CHORDS):
        t0 = bar * BAR
        for n in chord:
            events.append(("pad", n, t0, BAR + 0.6, 0.16))
        events.append(("bass", BASS[bar], t0, 2 * BEAT + 0.8, 0.5))
        events.append(("bass", BASS[bar], t0 + 2 * BEAT, 2 * BEAT + 0.8, 0.35))
        t = t0
        for n, beats in MELODY[bar]:
            events.append(("pluck", n, t, beats * BEAT + 1.2, 0.55))
            if beats >= 1:
                # A music-box sparkle an octave up on the longer notes.
                events.append(("sparkle", n, t, 0.9, 0.10))
            t += beats * BEAT
    return events


def render_note(tmp, i, kind, note, start, length, vol):
    out = os.path.join(tmp, "note%03d.wav" % i)
    f = freq(note)
    delay = "%.6f" % start
    if kind == "pad":
        # Soft chord tone: a triangle swelling in and out, rounded off by a low-pass.
        synth(out, "triangle", "%.3f" % f, "lowpass", "1100", "fade", "h", "0.35",
              "%.3f" % length, "0.9", "vol", str(vol), "pad", delay, length=length)
    elif kind == "bass":
        synth(out, "pluck", "%.3f" % f, "lowpass", "600", "fade", "l", "0", "%.3f" % length,
              "%.3f" % (length * 0.8), "vol", str(vol), "pad", delay, length=length)
    elif kind == "pluck":
        # Two low-passes: a harp-like pluck, without the wiry top of a bare string model.
        synth(out, "pluck", "%.3f" % f, "lowpass", "2600", "lowpass", "3200", "fade", "l", "0",
              "%.3f" % length, "%.3f" % (length * 0.85), "vol", str(vol), "pad", delay,
              length=length)
    else:
        synth(out, "sine", "%.3f" % (2 * f), "fade", "l", "0.002", "%.3f" % length,
              "%.3f" % (length - 0.002), "vol", str(vol), "pad", delay, length=length)
    return out


def render_music(tmp, pool):
    period = samples(len(CHORDS) * BAR)
    events = music_notes()
    futures = [pool.submit(render_note, tmp, i, *e) for i, e in enumerate(events)]
    notes = [f.result() for f in futures]
    dry = os.path.join(tmp, "music_dry.wav")
    mix(notes, dry)
    wet = reverb(dry, os.path.join(tmp, "music_wet.wav"), ["55", "50", "80"], tail=3.0)
    # The notes that ring past the end of the tune and the reverb tail belong to its start:
    # fold everything after one period back onto the beginning, so the loop has no seam.
    head = os.path.join(tmp, "music_head.wav")
    tail = os.path.join(tmp, "music_tail.wav")
    run(SOX + [wet, head, "trim", "0", "%ds" % period])
    run(SOX + [wet, tail, "trim", "%ds" % period])
    if nsamples(tail) >= period:
        raise SystemExit("music tail longer than one period")
    loop = os.path.join(tmp, "music_loop.wav")
    mix([head, tail], loop)
    wav = os.path.join(tmp, MUSIC + ".wav")
    st = stats(loop)
    gain = MUSIC_RMS_DB - st["rms"]
    if st["peak"] + gain > PEAK_CEILING_DB:
        gain = PEAK_CEILING_DB - st["peak"]
    # Plain gain only: a compressor here would remember the end and change the start.
    run(SOX + [loop, "-b", "16", wav, "gain", "%.2f" % gain])
    if nsamples(wav) != period:
        raise SystemExit("music loop is %d samples, not %d" % (nsamples(wav), period))
    return encode(wav, MUSIC, EFFECT_QUALITY)


# ---------------------------------------------------------------- table and checks

def all_names():
    return [n for n, _, _, _ in read_lines()] + EFFECTS + [MUSIC]


def write_table():
    names = all_names()
    if len(set(names)) != len(names):
        raise SystemExit("a sound name is listed twice")
    table = {"sounds": {n: "sounds/%s.ogg" % n for n in names}}
    with open(TABLE + ".tmp", "w", encoding="utf-8") as f:
        json.dump(table, f, indent=2)
        f.write("\n")
    os.replace(TABLE + ".tmp", TABLE)
    return len(names)


LETTER_GRAMMAR = """#JSGF V1.0;
grammar letters;
public <prompt> = find the picture that starts with the letter <letter>;
<letter> = %s;
""" % " | ".join("abcdefghijklmnopqrstuvwxyz")


def recognise(path, tmp, grammar=None):
    wav = os.path.join(tmp, os.path.basename(path) + ".16k.wav")
    # The recogniser needs a little silence around the words to find where they start.
    run(SOX + [path, "-r", "16000", "-b", "16", wav, "pad", "0.4", "0.4"])
    model = "/usr/share/pocketsphinx/model/en-us"
    language = ["-lm", model + "/en-us.lm.bin"]
    if grammar:
        language = ["-jsgf", os.path.join(tmp, "grammar.gram")]
        with open(language[1], "w") as f:
            f.write(grammar)
    out = run(["pocketsphinx_continuous", "-infile", wav, "-hmm", model + "/en-us"] + language +
              ["-dict", model + "/cmudict-en-us.dict", "-logfn", "/dev/null"]).stdout
    return " ".join(out.split())


def check(n_recognise):
    lines = {n: t for n, t, _, _ in read_lines()}
    rows = []
    for name in all_names():
        path = os.path.join(SOUNDS, name + ".ogg")
        if not os.path.exists(path):
            rows.append((name, None))
            continue
        st = stats(path)
        rows.append((name, (st["length"], os.path.getsize(path) / 1024.0, st["rms"], st["peak"])))
    print("%-24s %7s %7s %7s %7s" % ("name", "s", "KB", "RMS dB", "peak dB"))
    for name, r in rows:
        print("%-24s %s" % (name, "MISSING" if r is None else "%7.2f %7.1f %7.1f %7.1f" % r))
    spoken = [r for n, r in rows if r and n in lines]
    if spoken:
        print("spoken: %d, %.2f-%.2f s, mean %.1f KB, RMS %.1f..%.1f dBFS" % (
            len(spoken), min(r[0] for r in spoken), max(r[0] for r in spoken),
            sum(r[1] for r in spoken) / len(spoken), min(r[2] for r in spoken),
            max(r[2] for r in spoken)))
    total = sum(r[1] for _, r in rows if r)
    print("total %.0f KB in %d files" % (total, sum(1 for _, r in rows if r)))
    if n_recognise:
        tmp = tempfile.mkdtemp(prefix="glimmer-sounds-")
        try:
            names = sorted(lines)
            pick = random.Random(7).sample(names, min(n_recognise, len(names)))
            said_words = heard_words = 0
            for name in sorted(pick):
                heard = recognise(os.path.join(SOUNDS, name + ".ogg"), tmp)
                print("%-24s said: %-50s heard: %s" % (name, lines[name], heard))
                said = re.findall(r"[a-z']+", lines[name].lower())
                got = set(re.findall(r"[a-z']+", heard.lower()))
                said_words += len(said)
                heard_words += sum(w in got for w in said)
            print("recogniser found %d of %d words (%.0f %%)" % (
                heard_words, said_words, 100.0 * heard_words / max(1, said_words)))
            # Each letter prompt against all 26 letter names: is the letter told apart?
            letters = [(n, lines[n].rstrip("!")[-1].lower()) for n in names
                       if re.fullmatch(r"letters[a-z]Mp3", n)]
            right = 0
            for name, letter in letters:
                heard = recognise(os.path.join(SOUNDS, name + ".ogg"), tmp, LETTER_GRAMMAR)
                got = heard.split()[-1].strip(".") if heard else "?"
                right += got == letter
                print("letter %s heard as %s" % (letter, got))
            print("letters told apart: %d of %d" % (right, len(letters)))
        finally:
            shutil.rmtree(tmp)
    return 0 if all(r for _, r in rows) else 1


def main(argv):
    if "--check" in argv:
        n = 0
        if "--recognise" in argv:
            n = int(argv[argv.index("--recognise") + 1])
        return check(n)
    for tool in ("festival", "text2wave", "sox", "oggenc"):
        if not shutil.which(tool):
            raise SystemExit("missing %s: apt-get install festival festvox-us-slt-hts sox "
                             "libsox-fmt-all vorbis-tools" % tool)
    only = set(a for a in argv if not a.startswith("-"))
    unknown = only - set(all_names())
    if unknown:
        raise SystemExit("unknown sound name(s): " + ", ".join(sorted(unknown)))
    os.makedirs(SOUNDS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="glimmer-sounds-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            boop(tmp)
            jobs = []
            for name, text, with_boop, tempo in read_lines():
                if not only or name in only:
                    jobs.append(pool.submit(render_line, name, text, with_boop, tempo, tmp))
            for name in EFFECTS:
                if not only or name in only:
                    jobs.append(pool.submit(globals()["effect_" + name], tmp))
            done = [j.result() for j in jobs]
            if not only or MUSIC in only:
                done.append(render_music(tmp, pool))
    finally:
        shutil.rmtree(tmp)
    print("rendered %d sounds, %d names in %s" % (len(done), write_table(),
                                                 os.path.relpath(TABLE, os.path.dirname(ASSETS))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
