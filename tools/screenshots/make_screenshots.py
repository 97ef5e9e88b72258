#!/usr/bin/python3
"""Makes the README's pictures from the real program: runs the quiz in an 80 x 25 tmux pane on the
bundled question bank, types the keys a user would, and saves what the pane shows as PNG files drawn as
a PC text screen shows them (VGA colours, bright and blinking cells).

  tools/screenshots/make_screenshots.py [--build BUILD] [--out docs]

BUILD (default: build) holds myolex and Anatomy.dat; the pictures are written to OUT as
main-menu.png, question-verdict.png and end-screen.png.
Needs tmux, Debian's python3-pil and fonts-dejavu-core (apt-get install -y tmux python3-pil fonts-dejavu-core).
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 80, 25
CELL_W, CELL_H = 10, 20
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"

# The 16 colours in the terminal's (ANSI) order, as a VGA text screen shows them.
VGA = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170), (0, 170, 170),
       (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85), (85, 85, 255),
       (255, 85, 255), (85, 255, 255), (255, 255, 255)]

# What each picture shows: the keys typed on the way to it (each after the text before it has shown),
# and the text that tells that the screen is complete.
SHOTS = {
    "main-menu": [("DataBase", None)],
    "question-verdict": [("DataBase", "C"), ("Toggle Choice", "Enter"), ("Which is the Correct Answer", "1"),
                         ("SCORE:", None)],
    "end-screen": [("DataBase", "E"), ("Continue....", None)],
}


def colour(number):
    """An xterm colour number (0-255) as RGB."""
    if number < 16:
        return VGA[number]
    if number < 232:
        n = number - 16
        steps = [0, 95, 135, 175, 215, 255]
        return steps[n // 36], steps[(n // 6) % 6], steps[n % 6]
    grey = 8 + (number - 232) * 10
    return grey, grey, grey


class Pane:
    """One program in a tmux pane of its own server."""

    def __init__(self, command, cwd):
        self.socket = "myolex-shots-%d" % os.getpid()
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "shot", "-x", str(WIDTH), "-y", str(HEIGHT),
                  "-c", cwd, "env TERM=xterm-256color " + " ".join(shlex.quote(c) for c in command) + "; sleep 60")
        self.tmux("set-option", "-t", "shot", "status", "off")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=True)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "shot").stdout

    def wait_for(self, landmark, limit=30):
        deadline = time.monotonic() + limit
        while landmark not in self.text():
            if time.monotonic() > deadline:
                raise SystemExit(f"make_screenshots: {landmark!r} never showed; the screen:\n{self.text()}")
            time.sleep(0.2)
        time.sleep(0.5)  # the rest of the screen is drawn after its text

    def send(self, key):
        self.tmux("send-keys", "-t", "shot", key)

    def cells(self):
        """The pane's cells as (character, foreground, background, bold, blink, reverse); None = default."""
        lines = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "shot").stdout.split("\n")[:HEIGHT]
        sgr = re.compile(r"\x1b\[([0-9;:]*)m")
        other = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
        plain = dict(fg=None, bg=None, bold=False, blink=False, rev=False)
        state = dict(plain)
        grid = []
        for line in lines:  # tmux writes changes only: attributes carry over from one line to the next
            row, pos = [], 0
            while pos < len(line):
                m = sgr.match(line, pos)
                if m:
                    codes = [int(c) if c else 0 for c in re.split("[;:]", m.group(1))] or [0]
                    k = 0
                    while k < len(codes):
                        c = codes[k]
                        if c == 0:
                            state = dict(plain)
                        elif c == 1:
                            state["bold"] = True
                        elif c == 22:
                            state["bold"] = False
                        elif c in (5, 6):
                            state["blink"] = True
                        elif c == 25:
                            state["blink"] = False
                        elif c == 7:
                            state["rev"] = True
                        elif c == 27:
                            state["rev"] = False
                        elif 30 <= c <= 37 or 90 <= c <= 97:
                            state["fg"] = c - 30 if c < 90 else c - 90 + 8
                        elif c == 39:
                            state["fg"] = None
                        elif 40 <= c <= 47 or 100 <= c <= 107:
                            state["bg"] = c - 40 if c < 100 else c - 100 + 8
                        elif c == 49:
                            state["bg"] = None
                        elif c in (38, 48) and k + 2 < len(codes) and codes[k + 1] == 5:
                            state["fg" if c == 38 else "bg"] = codes[k + 2]
                            k += 2
                        k += 1
                    pos = m.end()
                elif line[pos] == "\x1b":
                    m = other.match(line, pos)
                    pos = m.end() if m else pos + 1
                else:
                    row.append((line[pos], state["fg"], state["bg"], state["bold"], state["blink"], state["rev"]))
                    pos += 1
            row += [(" ", state["fg"], state["bg"], state["bold"], state["blink"], state["rev"])] * (WIDTH - len(row))
            grid.append(row[:WIDTH])
        return grid

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


# Box-drawing characters: the arms each one has (left, right, up, down), joined edge to edge.
ARMS = {"─": "lr", "│": "ud", "┌": "rd", "┐": "ld", "└": "ru", "┘": "lu", "├": "udr", "┤": "udl", "┬": "lrd",
        "┴": "lru", "┼": "udlr", "═": "lr", "║": "ud", "╔": "rd", "╗": "ld", "╚": "ru", "╝": "lu", "╠": "udr",
        "╣": "udl", "╦": "lrd", "╩": "lru", "╬": "udlr"}
BLOCKS = {"█": (0, 0, 1, 1), "▄": (0, 0.5, 1, 1), "▀": (0, 0, 1, 0.5), "▌": (0, 0, 0.5, 1), "▐": (0.5, 0, 1, 1)}


def render(grid, path):
    font, bold = ImageFont.truetype(FONT, 16), ImageFont.truetype(BOLD_FONT, 16)
    image = Image.new("RGB", (CELL_W * WIDTH, CELL_H * HEIGHT))
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(grid):
        for x, (ch, fg, bg, is_bold, blink, rev) in enumerate(row):
            fore = 7 if fg is None else fg
            if is_bold and fore < 8:
                fore += 8
            ink, paper = colour(fore), (0, 0, 0) if bg is None else colour(bg)
            if rev:
                ink, paper = paper, ink
            left, top = x * CELL_W, y * CELL_H
            draw.rectangle([left, top, left + CELL_W - 1, top + CELL_H - 1], fill=paper)
            if ch in BLOCKS:
                x0, y0, x1, y1 = BLOCKS[ch]
                draw.rectangle([left + x0 * CELL_W, top + y0 * CELL_H, left + x1 * CELL_W - 1,
                                top + y1 * CELL_H - 1], fill=ink)
            elif ch in ARMS:
                box_line(draw, ch, left, top, ink)
            elif ch != " ":
                draw.text((left, top + 1), ch, font=bold if is_bold else font, fill=ink)
            if blink:  # a still picture cannot blink: blinking cells are underlined
                draw.line([left, top + CELL_H - 2, left + CELL_W - 1, top + CELL_H - 2], fill=ink)
    image.save(path)


def box_line(draw, ch, left, top, ink):
    mid_x, mid_y = left + CELL_W // 2, top + CELL_H // 2
    double = ch in "═║╔╗╚╝╠╣╦╩╬"
    reach = 2 if double else 0
    for offset in (-2, 2) if double else (0,):
        arms = ARMS[ch]
        if "l" in arms:
            draw.line([left, mid_y + offset, mid_x + reach, mid_y + offset], fill=ink)
        if "r" in arms:
            draw.line([mid_x - reach, mid_y + offset, left + CELL_W - 1, mid_y + offset], fill=ink)
        if "u" in arms:
            draw.line([mid_x + offset, top, mid_x + offset, mid_y + reach], fill=ink)
        if "d" in arms:
            draw.line([mid_x + offset, mid_y - reach, mid_x + offset, top + CELL_H - 1], fill=ink)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--out", default="docs")
    a = ap.parse_args()
    quiz = os.path.abspath(os.path.join(a.build, "myolex"))
    bank = os.path.abspath(os.path.join(a.build, "Anatomy.dat"))
    for needed in (quiz, bank):
        if not os.path.isfile(needed):
            sys.exit(f"make_screenshots: {needed} is missing; build first (cmake --build {a.build})")
    os.makedirs(a.out, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="myolex-shots-")  # the quiz reads Anatomy.dat where it starts
    try:
        shutil.copy(bank, folder)
        for name, steps in SHOTS.items():
            pane = Pane([quiz], folder)
            try:
                for landmark, key in steps:
                    pane.wait_for(landmark)
                    if key:
                        pane.send(key)
                grid = pane.cells()
            finally:
                pane.close()
            png = os.path.join(a.out, name + ".png")
            render(grid, png)
            print(png)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
