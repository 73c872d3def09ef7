#!/usr/bin/env python3
"""Checks that calls between the platform's rooms run one way.

Each room may use only the rooms below it (ROOMS). A source file in a room
subfolder belongs to that room; a public header platform/NAME.h to the room
holding NAME.cpp (core when there is none). Two things are checked:
- includes: no file includes a header of a room it may not use, and program
  code includes neither the toolkit nor a room's own headers;
- symbols (given the built platform library): no object file needs a symbol
  that only objects of a room it may not use define, so a function declared
  low and defined high is caught too.
Prints each fault and exits 1 when there is any.
"""
import pathlib
import re
import subprocess
import sys

# Each room and the rooms it may use, directly or not.
ROOMS = {
    "core": [],
    "graphics": ["core"],
    "windowing": ["core"],
    "controls": ["core", "graphics", "windowing"],
    "forms": ["controls"],
    "stdctrls": ["forms"],
    "input": ["forms"],
    "accessibility": ["stdctrls", "input"],
    "printing": ["graphics"],
    "application": ["accessibility"],
}
PROGRAM = ["app", "board", "widgets", "supporter", "card", "cli", "sheet", "sysinfo"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def below(room):
    seen, todo = set(), list(ROOMS[room])
    while todo:
        r = todo.pop()
        if r not in seen:
            seen.add(r)
            todo.extend(ROOMS[r])
    return seen | {room}


def room_of(platform, path):
    rel = path.relative_to(platform)
    if len(rel.parts) > 1:
        return rel.parts[0]
    stem = rel.stem
    for room in ROOMS:
        if (platform / room / (stem + ".cpp")).exists():
            return room
    return "core"


def check_includes(root, faults):
    platform = root / "platform"
    for path in sorted(platform.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        mine = room_of(platform, path)
        for kind, name in INCLUDE.findall(path.read_text()):
            if kind == '"' and name.startswith("platform/"):
                theirs = room_of(platform, root / name)
                if theirs not in below(mine):
                    faults.append(f"{path.relative_to(root)} ({mine}) includes {name} ({theirs})")
    for folder in PROGRAM:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for kind, name in INCLUDE.findall(path.read_text()):
                toolkit = kind == "<" and re.match(r"Q[A-Za-z]*$|Qt", name)
                private = name.startswith("platform/") and name.count("/") > 1
                if toolkit or private:
                    faults.append(f"{path.relative_to(root)} (program) includes {name}")


def check_symbols(root, library, faults):
    platform = root / "platform"
    rooms = {p.name + ".o": room_of(platform, p) for p in platform.rglob("*.cpp")}
    listing = subprocess.run(["nm", "-A", "--format=posix", library],
                             capture_output=True, text=True, check=True).stdout
    defined, needed = {}, []
    for line in listing.splitlines():
        # "library[member.o]: symbol type value size"
        head, _, rest = line.partition(": ")
        member = re.search(r"\[(.*)\]$", head)
        fields = rest.split()
        if not member or member.group(1) not in rooms or len(fields) < 2:
            continue
        room = rooms[member.group(1)]
        symbol, kind = fields[0], fields[1]
        if kind == "U":
            needed.append((member.group(1), room, symbol))
        elif kind not in "wv":
            defined.setdefault(symbol, set()).add(room)
    upward = [(obj, room, symbol) for obj, room, symbol in needed
              if defined.get(symbol) and not defined[symbol] & below(room)]
    names = subprocess.run(["c++filt"], input="\n".join(s for _, _, s in upward),
                           capture_output=True, text=True, check=True).stdout.splitlines()
    for (obj, room, symbol), name in zip(upward, names):
        owners = ", ".join(sorted(defined[symbol]))
        faults.append(f"{obj} ({room}) uses {name} ({owners})")


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    check_includes(root, faults)
    if len(sys.argv) > 2:
        check_symbols(root, sys.argv[2], faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
