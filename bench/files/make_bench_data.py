#!/usr/bin/env python3
"""Makes the file-extraction benchmark's inputs in WORK (skipping what is already there).

tree/          about 5,000 files in 2,000 folders, about 200 MB, text-like and binary data
tree-deflated.zip, tree-stored.zip   the tree zipped by zip -6 and zip -0
big.bin        200 MB of the same kind of data
big.bin.gz     gzip -6
big-1block.xz  xz -6, single-threaded: one block
big-blocks.xz  xz -6 with 4 MiB blocks: about 50 blocks
"""
import os
import random
import subprocess
import sys

MIB = 1 << 20


def corpus(rng, size):
    """Text-like bytes (words, numbers, line ends) with runs of random bytes mixed in."""
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10)))
             for _ in range(2000)]
    parts = []
    total = 0
    while total < size:
        if rng.random() < 0.15:
            piece = rng.randbytes(rng.randint(16, 512))
        else:
            piece = b" ".join(rng.choices(words, k=rng.randint(5, 40))) + b"\n"
        parts.append(piece)
        total += len(piece)
    return b"".join(parts)[:size]


def make_tree(root, rng):
    pool = corpus(rng, 16 * MIB)
    folders = [os.path.join(root, "d%03d" % a, "s%02d" % b) for a in range(100) for b in range(20)]
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    # Sizes from 1 KiB to about 1 MiB, most small, scaled to about 200 MB in all.
    sizes = [int(1024 * (2 ** rng.uniform(0, 10))) for _ in range(5000)]
    scale = 200e6 / sum(sizes)
    for index, size in enumerate(sizes):
        size = min(max(1, int(size * scale)), len(pool))
        start = rng.randrange(0, len(pool) - size + 1)
        data = pool[start:start + size]
        with open(os.path.join(folders[index % len(folders)], "f%04d.dat" % index), "wb") as out:
            out.write(data)


def run(command, cwd):
    print("  " + command, flush=True)
    subprocess.run(command, shell=True, check=True, cwd=cwd)


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    rng = random.Random(20261222)
    if not os.path.isdir(os.path.join(work, "tree")):
        print("making tree/", flush=True)
        make_tree(os.path.join(work, "tree.tmp"), rng)
        os.rename(os.path.join(work, "tree.tmp"), os.path.join(work, "tree"))
    if not os.path.exists(os.path.join(work, "big.bin")):
        print("making big.bin", flush=True)
        with open(os.path.join(work, "big.bin.tmp"), "wb") as out:
            block = corpus(random.Random(7), 40 * MIB)
            for _ in range(5):
                out.write(block[: 40 * MIB])
                block = block[MIB:] + block[:MIB]
        os.rename(os.path.join(work, "big.bin.tmp"), os.path.join(work, "big.bin"))
    jobs = [
        ("tree-deflated.zip", "cd tree && zip -q -r -6 ../tree-deflated.zip.tmp ."),
        ("tree-stored.zip", "cd tree && zip -q -r -0 ../tree-stored.zip.tmp ."),
        ("big.bin.gz", "gzip -6 -c big.bin > big.bin.gz.tmp"),
        ("big-1block.xz", "xz -6 -T1 -c big.bin > big-1block.xz.tmp"),
        ("big-blocks.xz", "xz -6 -T8 --block-size=4MiB -c big.bin > big-blocks.xz.tmp"),
    ]
    pending = []
    for name, command in jobs:
        if not os.path.exists(os.path.join(work, name)):
            print("making " + name, flush=True)
            pending.append((name, subprocess.Popen(command, shell=True, cwd=work)))
    for name, process in pending:
        if process.wait() != 0:
            sys.exit("failed: " + name)
        os.rename(os.path.join(work, name + ".tmp"), os.path.join(work, name))


if __name__ == "__main__":
    main()
