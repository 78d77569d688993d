"""What a Python agent feels of the module, on the office world of the demo (examples/office.json):
reset, fork (also with ten times the files), one terminal or file step with its state hash,
steps per second, a whole 1024x768 frame, and the memory one world holds.

Run by `make bench`, or `PYTHONPATH=build/module python3 bench/python_surface.py`. Prints one
line per figure with its goal; a missed goal is marked but does not fail the run (the machine
may be shared).
"""
import copy
import os
import sys
import time

import halvane

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples"))
import demo  # noqa: E402

WORKSTATION = "ws"
FRAME = (1024, 768)


def timed(function, repeats):
    """The median and the best of `repeats` calls, in milliseconds."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append((time.perf_counter() - start) * 1000.0)
    times.sort()
    return times[len(times) // 2], times[0]


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def action(family, op, payload):
    return {"family": family, "op": op, "machine": WORKSTATION, "payload": payload}


def with_more_files(definition, factor):
    """The definition with each computer's initial files copied into `factor` - 1 more folders."""
    grown = copy.deepcopy(definition)
    for computer in grown["computers"]:
        files = computer.get("initial_files", {})
        for copy_index in range(1, factor):
            for path, content in list(files.items()):
                if not path.startswith("/"):
                    files[f"copies/{copy_index}/{path}"] = content
    return grown


def busy_world(definition):
    """A world whose session has stepped every family once, so forks and resets have work."""
    world = halvane.World(definition)
    session = world.environment(demo.EVERY_GRANT)
    result = session.step([
        action("terminal.v1", "execute", {"command": "ls -R > listing.txt"}),
        action("filesystem.v1", "write", {"path": "Documents/minutes.txt", "content": "Agreed.\n"}),
        action("application.v1", "launch", {"kind": "editor", "argument": "notes.txt"}),
        action("browser.v1", "navigate", {"url": demo.SITE + "/"}),
    ])
    assert all(outcome["success"] for outcome in result["outcomes"]), result["outcomes"]
    return world, session


def main():
    definition = demo.load_world()
    rows = []

    def report(name, median, best, goal=None, unit="ms", higher_is_better=False):
        line = f"{name:<48} {median:>10.3f} {unit:<7} (best {best:.3f}"
        if goal is None:
            print(line + ")")
            return
        met = median >= goal if higher_is_better else median <= goal
        rows.append(met)
        print(f"{line}; goal {'>=' if higher_is_better else '<='} {goal:g}) {'ok' if met else 'MISSED'}")

    # Memory: worlds that have stepped and rendered a frame, each kept alive.
    # Measured first, before other figures leave freed memory to reuse; one world built
    # before the count takes the process's shared caches (fonts, glyphs).
    kept = [busy_world(definition)]
    kept[0][1].render(*FRAME)
    count = 20
    before = resident_bytes()
    for _ in range(count):
        world, session = busy_world(definition)
        session.render(*FRAME)
        kept.append((world, session))
    per_world = (resident_bytes() - before) / count / 1e6
    report("resident memory per world (stepped, framed)", per_world, per_world, 50, "MB")

    del kept

    # Reset: back to the built seed (shared references swapped), and to another seed (rebuilt).
    world, session = busy_world(definition)
    report("reset() to the built seed", *timed(world.reset, 200), 10)
    report("reset(7) to another seed", *timed(lambda: world.reset(7), 50), 10)

    # Fork: a new world from a snapshot, on the office world and on ten times its files.
    for label, source in (("", definition), (" (ten times the files)", with_more_files(definition, 10))):
        world, session = busy_world(source)
        snapshot = world.snapshot()
        report("snapshot" + label, *timed(world.snapshot, 500), 5)
        report("fork" + label, *timed(lambda: world.fork(snapshot), 500), 5)

    # One step with the state hash after it.
    world, session = busy_world(definition)
    command = [action("terminal.v1", "execute", {"command": "cat notes.txt"})]
    write = [action("filesystem.v1", "write", {"path": "Documents/minutes.txt", "content": "Agreed.\n"})]
    report("terminal step + state_hash()",
           *timed(lambda: (session.step(command), world.state_hash()), 500), 1)
    report("file write step + state_hash()",
           *timed(lambda: (session.step(write), world.state_hash()), 500), 1)
    report("state_hash() alone", *timed(world.state_hash, 500), 1)

    # Throughput: single-action steps, commands and writes in turn.
    count = 3000
    start = time.perf_counter()
    for index in range(count):
        session.step(command if index % 2 else write)
    rate = count / (time.perf_counter() - start)
    report("steps per second (one action each)", rate, rate, 1000, "steps/s", higher_is_better=True)

    # Frames. A frame of another size than the last is painted whole, with the renderer's
    # glyphs, icons and wallpaper already cached; a fork has no renderer yet, so its first
    # frame is painted whole on a new one (the fork itself not timed).
    world, session = busy_world(definition)
    snapshot = world.snapshot()
    sizes = [FRAME, (FRAME[0] - 1, FRAME[1])]
    turn = [0]
    session.render(*FRAME)

    def whole_frame():
        turn[0] ^= 1
        session.render(*sizes[turn[0]])

    report("whole 1024x768 frame (painted whole)", *timed(whole_frame, 30), 15)
    report("unchanged frame (render again)", *timed(lambda: session.render(*FRAME), 30), 15)
    times = []
    for _ in range(100):
        fork = world.fork(snapshot).session(session.id)
        start = time.perf_counter()
        fork.render()
        times.append((time.perf_counter() - start) * 1000.0)
    times.sort()
    report("a fork's first 1024x768 frame", times[len(times) // 2], times[0], 15)
    report("scene (composition alone)", *timed(lambda: session.scene(*FRAME), 30))

    print(f"{sum(rows)} of {len(rows)} goals met")


if __name__ == "__main__":
    main()
