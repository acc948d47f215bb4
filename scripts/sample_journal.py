#!/usr/bin/python3
"""Writes a journal of made-up records, for looking at a large journal:

    scripts/sample_journal.py FOLDER [COUNT]

FOLDER gets a Data folder with COUNT records (12345 unless given) and the
sample awareness list; the program opens it with --data FOLDER. Titles,
awareness levels and texts vary in length, so that some cells are cut at the
columns' starting widths. Dates are written day first with dots, which the
program reads in every locale. The same COUNT always gives the same journal.
"""

import argparse
import os
import random

WORDS = ("сон лес море дом город поезд мост река гора небо птица окно лестница школа "
         "подвал крыша полёт встреча дорога зеркало сад луна ключ дверь").split()
LEVELS = ["1 - Обычный сон", "2 - Яркий сон", "3 - Смутное осознание", "4 - Осознанный сон",
          "5 - Полный контроль"]


def write_journal(folder, count):
    data = os.path.join(folder, "Data")
    os.makedirs(data, mode=0o700, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "resources", "Perception.txt"), "rb") as src:
        awareness = src.read()
    with open(os.path.join(folder, "Perception.txt"), "wb") as out:
        out.write(awareness)

    rng = random.Random(count)
    for i in range(count):
        # Days since 30 December 1899 with the time as the fraction, as the
        # program names its records; a thousandth of a day apart, so unique.
        moment = 45000 + i / 1000
        stamp = ("%.3f" % moment).rstrip("0").rstrip(".")
        title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 9))).capitalize()
        level = rng.choice(LEVELS)
        if rng.random() < 0.1:
            level += ", с полётом над городом и разговором во сне"
        day = 1 + i % 28
        month = 1 + (i // 28) % 12
        year = 2000 + (i // 336) % 27
        date = "%02d.%02d.%d %d:%02d:%02d" % (day, month, year, rng.randint(0, 23), rng.randint(0, 59),
                                              rng.randint(0, 59))
        text = "\r\n".join(" ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 14)))
                           for _ in range(rng.randint(1, 6)))
        settings = "[Dream]\r\nTitle=%s\r\nDate=%s\r\nPerception=%s\r\n" % (title, date, level)
        for name, body in ((stamp + ".ini", settings), (stamp + ".txt", text)):
            fd = os.open(os.path.join(data, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "wb") as out:
                out.write(body.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(
        description="Writes a journal of made-up records into FOLDER (its Data folder and the sample "
                    "awareness list); the program opens it with --data FOLDER. The same COUNT always "
                    "gives the same journal.")
    parser.add_argument("folder", metavar="FOLDER", help="the journal's folder; made when missing")
    parser.add_argument("count", metavar="COUNT", nargs="?", type=int, default=12345,
                        help="how many records (default: %(default)s)")
    args = parser.parse_args()
    if args.count < 0:
        parser.error("COUNT must not be negative")
    write_journal(args.folder, args.count)


if __name__ == "__main__":
    main()
