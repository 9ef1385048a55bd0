#!/usr/bin/env python3
"""Scripted headless runs of each program by the native torus_run and by the
WebAssembly one under node: every screenshot must hold the same pixels and
palette, and both runs must end with the same exit code.

    compare_shots.py NATIVE_TORUS_RUN WASM_TORUS_RUN_JS TEXTURE_BMP SCRIPTS_DIR PROGRAM...

A program's script is SCRIPTS_DIR/PROGRAM.txt, or viewer.txt; the first
line '# frames N shots LIST' sets the run's length and screenshots.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

NODE = ["node", "--no-experimental-fetch"]


def unfilter(raw, width, height):
    out = bytearray()
    stride = width
    prev = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        row = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - 1] if i > 0 else 0
            up = prev[i]
            up_left = prev[i - 1] if i > 0 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[i] = (row[i] + pred) & 255
            elif kind != 0:
                raise ValueError(f"filter type {kind}")
        out += row
        prev = row
    return bytes(out)


def read_indexed(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, palette, size = 8, b"", None, None
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 3:
                raise ValueError(f"{path}: not 8-bit indexed")
            size = (width, height)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    width, height = size
    return size, palette, unfilter(zlib.decompress(idat), width, height)


def script_for(scripts, program):
    path = os.path.join(scripts, program + ".txt")
    if not os.path.exists(path):
        path = os.path.join(scripts, "viewer.txt")
    words = open(path).readline().split()
    settings = dict(zip(words[1::2], words[2::2]))
    return path, settings["frames"], settings["shots"]


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    native, wasm, texture, scripts = (os.path.abspath(a) for a in sys.argv[1:5])
    programs = sys.argv[5:]
    failures = compared = 0
    for program in programs:
        script, frames, shots = script_for(scripts, program)
        with tempfile.TemporaryDirectory(prefix="torus-shots-") as work:
            shutil.copy(texture, os.path.join(work, "TEXTURE.BMP"))
            arguments = [program, "--headless", "--script", script, "--frames", frames, "--shots", shots]
            a = run([native] + arguments + ["--out", "native"], work)
            b = run(NODE + [wasm] + arguments + ["--out", "wasm"], work)
            problems = []
            if a.returncode != b.returncode:
                problems.append(f"exit codes {a.returncode} (native) and {b.returncode} (wasm): "
                                f"{b.stderr.decode(errors='replace').strip()}")
            names = sorted(os.listdir(os.path.join(work, "native"))) if os.path.isdir(os.path.join(work, "native")) else []
            if not names:
                problems.append("the native run wrote no screenshot")
            for name in names:
                other = os.path.join(work, "wasm", name)
                if not os.path.exists(other):
                    problems.append(f"{name}: missing from the wasm run")
                    continue
                x, y = read_indexed(os.path.join(work, "native", name)), read_indexed(other)
                compared += 1
                if x[0] != y[0]:
                    problems.append(f"{name}: size {x[0]} (native) and {y[0]} (wasm)")
                elif x[1] != y[1]:
                    problems.append(f"{name}: the palettes differ")
                elif x[2] != y[2]:
                    differing = sum(1 for p, q in zip(x[2], y[2]) if p != q)
                    problems.append(f"{name}: {differing} pixels differ")
            status = "ok  " if not problems else "FAIL"
            print(f"{status} {program}: {len(names)} screenshots, exit code {a.returncode}")
            for p in problems:
                print("     " + p)
            failures += bool(problems)
    print(f"{len(programs) - failures} passed, {failures} failed ({compared} screenshots compared)")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
