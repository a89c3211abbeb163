#!/usr/bin/env python3
"""The key map of the Linux build held against that of the Windows build under Wine.

Generates files from a grammar of the pieces readers trip over (headers, quotes, comments,
control bytes, NULs, line ends, encodings, long lines, empty and repeated names), with fixed
seeds, has each build's keymap-resolve read them all, and lists every file on which the two
resolve a different MoveUp or Close. A disagreement on a file that holds one of the known
differences is named by it; any other fails the run. Exit status 77: Wine cannot start.

usage: ReaderDifferential.py LINUX_RESOLVE WINDOWS_RESOLVE [--files N] [--keep DIR]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SEED = 20240917

# The known differences, each with the test that tells whether a file holds it.
DIFFERENCES = {
    "empty-name": "an entry without a name ends the Windows reader's list of names, "
                  "and no later entry is seen; the portable reader lists the others",
    "ignored-character": "the Windows text comparison ignores the soft hyphen, in an "
                         "action's name and in a key's",
    "best-fit": "Windows reads text outside its ANSI code page as the nearest character "
                "it has (a dotless i as I)",
    "odd-byte": "Wine reads half a UTF-16 unit past the end of a file of an odd length",
    "layout-name": "a key that only the keyboard layout names, not the reader: the system's "
                   "names, which may differ from the Linux build's US names",
}

# The keys the portable table names by their layout names (Shift, Ctrl, Alt, Pause, Caps Lock,
# Num Lock, Scroll Lock, the keypad's operators, the punctuation keys).
LAYOUT_KEYS = {0x10, 0x11, 0x12, 0x13, 0x14, 0x90, 0x91, 0x6A, 0x6B, 0x6D, 0x6E} | \
    set(range(0xBA, 0xC1)) | set(range(0xDB, 0xDF))


def layout_named(mine, theirs):
    """Whether every action the two answers differ on is a layout-named key on one side and
    none on the other."""
    pairs = [(int(a, 16), int(b, 16)) for a, b in zip(mine.split(), theirs.split()) if a != b]
    return all((a & 0xFF in LAYOUT_KEYS and b == 0) or (b & 0xFF in LAYOUT_KEYS and a == 0)
               for a, b in pairs)

NAMES = ["MoveUp", "Close", "moveup", "CLOSE", "MOVEUP", "close", "Other", "Extra", "Up",
         "MoveDown", "Move Up", "MoveUpX", "#MoveUp", "'MoveUp'", '"Close"']
VALUES = ["Ctrl+U", "^U", "ctrl+shift+a", "Alt+F4", "Esc", "Enter", "5", "F12", "VK_UP",
          "VK_ESCAPE", "VK_NUMPAD5", "vk_up", "Ctrl+VK_UP", "Ctrl + U", "Esc ; quit", "",
          '"Esc"', "'Ctrl+U'", "\"Esc'", '"', "''", "Shift+Tab", "Escape", "U+Ctrl", "Ctrl+",
          "BkSp", "PgUp", "Num +", "Caps Lock", "Ctrl", "=Esc", "Ctrl+U=x"]
HEADERS = ["[KeyboardMap]", "[ KeyboardMap ]", "[keyboardmap]", "[KEYBOARDMAP] ; note",
           "[KeyboardMap] junk", "[Other]", "[KeyboardMap", "[Keyboard]Map]", "[]",
           "[KeyboardMap]]", "[ Keyboard Map ]", "[KeyboardMap\0]", "[KeyboardMap\0x]",
           "[KeyboardMap \0]", "\0[KeyboardMap]"]
BLANKS = [" ", "\t", "\x0b", "\x0c", "\x1a", "  \t"]
CONTROLS = ["\x01", "\x1b", "\x1c", "\x1f", "\x7f", "\0"]
LINE_ENDS = ["\n", "\r\n", "\r"]
NON_ASCII = ["\u00e9", "\u00fc", "\u20ac"]  # in the ANSI code page
BEST_FIT = ["\u0131", "\uff35", "\u0100"]  # outside it, read as I, U and A
SOFT_HYPHEN = "\u00ad"


def blanks(rng):
    return "".join(rng.choice(BLANKS) for _ in range(rng.randrange(3))) if rng.random() < 0.3 else ""


def spoil(rng, text, unicode):
    """Text with a control byte, a NUL, a blank or a character outside ASCII put in."""
    roll = rng.random()
    if roll > 0.25 or not text:
        return text
    at = rng.randrange(len(text) + 1)
    if roll < 0.12:
        piece = rng.choice(CONTROLS)
    elif roll < 0.17:
        piece = rng.choice(BLANKS)
    elif roll < 0.2:
        piece = SOFT_HYPHEN
    elif roll < 0.23:
        piece = rng.choice(NON_ASCII)
    else:
        piece = rng.choice(BEST_FIT) if unicode else rng.choice(NON_ASCII)
    return text[:at] + piece + text[at:]


def line(rng, unicode):
    roll = rng.random()
    if roll < 0.15:
        return blanks(rng) + spoil(rng, rng.choice(HEADERS), unicode) + blanks(rng)
    if roll < 0.2:
        return blanks(rng) + rng.choice([";", "; MoveUp=Ctrl+U", ";Close=Esc", "#x"])
    if roll < 0.25:
        return rng.choice(["", " ", "\x1a", "\t\x0b"])
    if roll < 0.31:
        # no "=": text that a later entry of its name may follow
        return blanks(rng) + spoil(rng, rng.choice(NAMES + ["just text"]), unicode) + blanks(rng)
    if roll < 0.33:
        return blanks(rng) + "=" + rng.choice(VALUES)
    name = rng.choice(NAMES)
    value = rng.choice(VALUES)
    if rng.random() < 0.03:
        value = "Ctrl+U" + "x" * rng.choice([2040, 2041, 3000])
    if rng.random() < 0.02:
        name = "K" * rng.choice([300, 5000])
    return (blanks(rng) + spoil(rng, name, unicode) + blanks(rng) + "=" + blanks(rng) +
            spoil(rng, value, unicode) + blanks(rng))


def many_names(rng):
    """Enough names to pass the 16,384 bytes the key map lists, an action among the last."""
    lines = ["[KeyboardMap]"] + ["OtherKey%04d=x" % i for i in range(rng.choice([1255, 1262, 1300]))]
    lines.insert(rng.randrange(1, len(lines)), "Close=Esc")
    lines.append("MoveUp=Ctrl+U")
    return lines


def make_file(rng):
    """One file's bytes."""
    encoding = rng.choices(["utf-8", "utf-8-sig", "utf-16-le", "utf-16-be"], [70, 5, 15, 10])[0]
    unicode = encoding != "utf-8"
    if rng.random() < 0.01:
        lines = many_names(rng)
    else:
        lines = [line(rng, unicode) for _ in range(rng.randrange(1, 12))]
        if rng.random() < 0.7:
            lines.insert(rng.randrange(len(lines)), "[KeyboardMap]")
    text = ""
    for i, one in enumerate(lines):
        last = i == len(lines) - 1
        text += one + ("" if last and rng.random() < 0.3 else rng.choice(LINE_ENDS))
    if encoding == "utf-8":
        # An ANSI file: what is outside ASCII is the code page's bytes; now and then a byte
        # that is not UTF-8 alone.
        data = text.encode("cp1252", errors="replace")
    elif encoding == "utf-8-sig":
        data = text.encode("utf-8-sig")
    else:
        if rng.random() < 0.05:
            # half a unit at the end, after an entry that a unit more would spoil
            text += rng.choice(LINE_ENDS) + "[KeyboardMap]\nMoveUp=Ctrl+U"
            data = encode(text, encoding) + b"A"
        else:
            data = encode(text, encoding)
    return data


def decode(data):
    """The file's text and the encoding to write it back in."""
    if data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff"):
        encoding = "utf-16-le" if data[0] == 0xFF else "utf-16-be"
        return data[2:len(data) & ~1].decode(encoding, errors="replace"), encoding
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8", errors="replace"), "utf-8-sig"
    return data.decode("cp1252", errors="replace"), "cp1252"


def encode(text, encoding):
    if encoding.startswith("utf-16"):
        return (b"\xff\xfe" if encoding == "utf-16-le" else b"\xfe\xff") + text.encode(encoding)
    return text.encode(encoding, errors="replace")


def lines_of(text):
    return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")


def without_a_name(one):
    return one.strip(" \t\x0b\x0c\x1a")[:1] in ("=", "\0")


def differences(data):
    """The known differences the file holds."""
    text, encoding = decode(data)
    found = []
    if encoding.startswith("utf-16") and len(data) % 2:
        found.append("odd-byte")
    if any(without_a_name(one) for one in lines_of(text)):
        found.append("empty-name")  # "=x", or a name that a NUL ends at once
    if SOFT_HYPHEN in text:
        found.append("ignored-character")
    if encoding != "cp1252" and any(ch in text for ch in BEST_FIT):
        found.append("best-fit")
    return found


def mended(data, known):
    """The file without the known differences it holds: the lines without a name dropped, the
    soft hyphens taken out, the characters outside the code page replaced by those Windows
    reads, the odd byte dropped."""
    if "odd-byte" in known:
        data = data[:-1]
    text, encoding = decode(data)
    if "empty-name" in known:
        text = "\n".join(one for one in lines_of(text) if not without_a_name(one))
    text = text.replace(SOFT_HYPHEN, "")
    for ch, fit in zip(BEST_FIT, "iUA"):
        text = text.replace(ch, fit)
    return encode(text, encoding)


def resolve(command, listing, env=None):
    run = subprocess.run(command + [listing], capture_output=True, env=env, timeout=600)
    if run.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[-1], run.returncode,
                                                   run.stderr.decode(errors="replace").strip()))
    return run.stdout.decode().replace("\r", "").split("\n")[:-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("linux")
    parser.add_argument("windows")
    parser.add_argument("--files", type=int, default=4000)
    parser.add_argument("--keep", help="write the files here and keep them")
    args = parser.parse_args()
    started = time.monotonic()

    wine = shutil.which("wine")
    if wine is None:
        print("SKIP: no wine here")
        return 77
    # Without a display, as Wine's X11 driver would name keys after the X key symbols: Wine's
    # own US layout then names the keys as the Linux build's US names do.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["WINEDEBUG"] = "-all"
    windows = [wine, os.path.abspath(args.windows)]

    folder = args.keep or tempfile.mkdtemp(prefix="keymap-differential-")
    os.makedirs(folder, exist_ok=True)
    try:
        empty = os.path.join(folder, "empty.txt")
        open(empty, "w").close()
        try:
            resolve(windows, empty, env)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print("SKIP: Wine cannot start the Windows build's keymap-resolve: %s" % error)
            return 77

        rng = random.Random(SEED)
        names = []
        held = {}
        for i in range(args.files):
            name = "f%05d.ini" % i
            data = make_file(rng)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
            names.append(name)
            held[name] = differences(data)
        listing = os.path.join(folder, "files.txt")
        with open(listing, "w") as out:
            out.write("".join(n + "\n" for n in names))

        linux = resolve([os.path.abspath(args.linux)], listing)
        windows_answers = resolve(windows, listing, env)
        if len(linux) != len(names) or len(windows_answers) != len(names):
            print("FAIL: answers for %d and %d of %d files" %
                  (len(linux), len(windows_answers), len(names)))
            return 1

        # A disagreement on a file that holds a known difference is put down to it only when
        # the file without it reads alike on both.
        disagreeing = [(name, mine, theirs) for name, mine, theirs in
                       zip(names, linux, windows_answers) if mine != theirs]
        known = [name for name, _, _ in disagreeing if held[name]]
        for name in known:
            with open(os.path.join(folder, name), "rb") as original:
                data = mended(original.read(), held[name])
            with open(os.path.join(folder, "mended-" + name), "wb") as out:
                out.write(data)
        listing = os.path.join(folder, "mended.txt")
        with open(listing, "w") as out:
            out.write("".join("mended-" + n + "\n" for n in known))
        confirmed = set()
        if known:
            for name, mine, theirs in zip(known, resolve([os.path.abspath(args.linux)], listing),
                                          resolve(windows, listing, env)):
                if mine == theirs:
                    confirmed.add(name)

        counts = {key: 0 for key in DIFFERENCES}
        unexplained = 0
        for name, mine, theirs in disagreeing:
            if name not in confirmed and layout_named(mine, theirs):
                counts["layout-name"] += 1
                verdict = "known: layout-name"
            elif name in confirmed:
                for key in held[name]:
                    counts[key] += 1
                verdict = "known: " + ", ".join(held[name])
            else:
                unexplained += 1
                verdict = "UNEXPLAINED" + (" (holds " + ", ".join(held[name]) +
                                           ", but reads apart without it)" if held[name] else "")
            print("%s  Linux %s  Windows %s  %s" % (name, mine, theirs, verdict))
        print("\n%d files (seed %d), %d disagree: %d unexplained" %
              (len(names), SEED, len(disagreeing), unexplained))
        for key, text in DIFFERENCES.items():
            print("  %4d on files holding %s: %s" % (counts[key], key, text))
        print("%.1f s" % (time.monotonic() - started))
        if unexplained:
            print("FAIL: the readers disagree outside the known differences; " +
                  ("the files are in " + folder if args.keep else
                   "rerun with --keep DIR to see the files"))
            return 1
        return 0
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
