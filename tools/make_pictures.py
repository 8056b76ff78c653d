#!/usr/bin/env python3
"""Draws the chart program's own pictures into resources/: the splash picture
"Tessaro.bmp" and the program icon "TessaroIcon.bmp". Both are 8-bit BMPs;
their grey (128, 128, 128) pixels are transparent on the screen.

    python3 tools/make_pictures.py
"""
import os
import random
import struct

PALETTE = [
    (128, 128, 128),  # 0 transparent
    (22, 34, 62),     # 1 panel
    (70, 96, 150),    # 2 border
    (38, 54, 92),     # 3 grid
    (228, 72, 64),    # 4 rising candle
    (64, 176, 160),   # 5 falling candle
    (240, 204, 80),   # 6 moving average
    (250, 250, 250),  # 7 text
    (10, 16, 30),     # 8 text shadow
    (150, 170, 210),  # 9 small text
]

FONT = {
    'T': ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
    'e': ['00000', '00000', '01110', '10001', '11111', '10000', '01110'],
    's': ['00000', '00000', '01111', '10000', '01110', '00001', '11110'],
    'a': ['00000', '00000', '01110', '00001', '01111', '10001', '01111'],
    'r': ['00000', '00000', '10110', '11001', '10000', '10000', '10000'],
    'o': ['00000', '00000', '01110', '10001', '10001', '10001', '01110'],
    'S': ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
    't': ['01000', '01000', '11100', '01000', '01000', '01001', '00110'],
    'c': ['00000', '00000', '01110', '10000', '10000', '10001', '01110'],
    'k': ['10000', '10000', '10010', '10100', '11000', '10100', '10010'],
    'C': ['01110', '10001', '10000', '10000', '10000', '10001', '01110'],
    'h': ['10000', '10000', '10110', '11001', '10001', '10001', '10001'],
    ' ': ['00000'] * 7,
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, colour)

    def rounded(self, x0, y0, x1, y1, radius, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx = min(max(x, x0 + radius), x1 - 1 - radius)
                cy = min(max(y, y0 + radius), y1 - 1 - radius)
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def text(self, x, y, text, scale, colour):
        for ch in text:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == '1':
                        self.rect(x + col * scale, y + row * scale,
                                  x + (col + 1) * scale, y + (row + 1) * scale, colour)
            x += 6 * scale

    def save_bmp(self, path):
        row_size = (self.width + 3) & ~3
        palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
        offset = 14 + 40 + len(palette)
        data = b''.join(bytes(row) + b'\0' * (row_size - self.width)
                        for row in reversed(self.pixels))
        header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
        info = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 8, 0, len(data),
                           2835, 2835, len(PALETTE), len(PALETTE))
        with open(path, 'wb') as f:
            f.write(header + info + palette + data)


def candles(canvas, left, top, right, bottom, count, seed):
    rng = random.Random(seed)
    price, bars = 100.0, []
    for _ in range(count):
        open_ = price
        price *= 1 + rng.uniform(-0.05, 0.06)
        high = max(open_, price) * (1 + rng.uniform(0, 0.02))
        low = min(open_, price) * (1 - rng.uniform(0, 0.02))
        bars.append((open_, high, low, price))
    lo = min(b[2] for b in bars)
    hi = max(b[1] for b in bars)
    y = lambda p: round(bottom - (p - lo) / (hi - lo) * (bottom - top))
    pitch = (right - left) / count
    closes = []
    for i, (o, h, l, c) in enumerate(bars):
        x = round(left + pitch * (i + 0.5))
        colour = 4 if c >= o else 5
        canvas.line(x, y(h), x, y(l), colour)
        half = max(1, round(pitch * 0.3))
        canvas.rect(x - half, min(y(o), y(c)), x + half + 1, max(y(o), y(c)) + 1, colour)
        closes.append((x, c))
    points = []
    for i in range(4, len(closes)):
        points.append((closes[i][0], y(sum(c for _, c in closes[i - 4:i + 1]) / 5)))
    for a, b in zip(points, points[1:]):
        canvas.line(a[0], a[1], b[0], b[1], 6)


def splash(path):
    canvas = Canvas(320, 160)
    canvas.rounded(0, 0, 320, 160, 18, 2)
    canvas.rounded(3, 3, 317, 157, 15, 1)
    for gy in range(70, 150, 20):
        canvas.line(20, gy, 300, gy, 3)
    candles(canvas, 20, 68, 300, 148, 40, 7)
    canvas.text(23, 13, 'Tessaro', 4, 8)
    canvas.text(20, 10, 'Tessaro', 4, 7)
    canvas.text(22, 46, 'Stock Chart', 2, 9)
    canvas.save_bmp(path)


def icon(path):
    canvas = Canvas(32, 32)
    canvas.rounded(0, 0, 32, 32, 5, 2)
    canvas.rounded(1, 1, 31, 31, 4, 1)
    candles(canvas, 3, 5, 29, 27, 6, 3)
    canvas.save_bmp(path)


if __name__ == '__main__':
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    splash(os.path.join(folder, 'Tessaro.bmp'))
    icon(os.path.join(folder, 'TessaroIcon.bmp'))
