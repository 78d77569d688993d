"""Resident memory across released forks: builds a world, then forks it 1,000 times in rounds,
dropping every fork (and a session, a step and a small frame on each) before the next round, and prints the
resident set after each round. Released forks must give their memory back, so the figures
stay flat after the first round.

    PYTHONPATH=build/module python3 bench/fork_memory.py [rounds] [forks-per-round]
"""
import gc
import os
import sys

import halvane

WORLD = {
    "id": "forks",
    "profiles": [{"id": "linux", "name": "Linux", "family": "linux"}],
    "computers": [
        {"id": "ws", "profile": "linux", "address": "10.0.0.1", "user": "ana",
         "initial_files": {f"/home/ana/file{i}.txt": "line\n" * 50 for i in range(200)}},
        {"id": "srv", "profile": "linux", "address": "10.0.0.2", "user": "ops"},
    ],
}
SESSION = {"actor": "agent", "machines": ["ws"], "actions": ["terminal.v1"], "observations": ["terminal.v1", "pixels.v1"]}
STEP = [{"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": {"command": "echo x >> log"}}]
PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_mib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE / 2**20


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    per_round = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    world = halvane.World(WORLD)
    world.environment(SESSION).step(STEP)
    snapshot = world.snapshot()
    print(f"world built: {resident_mib():.1f} MiB resident")
    figures = []
    for round_number in range(rounds):
        forks = [world.fork(snapshot) for _ in range(per_round)]
        for fork in forks:
            session = fork.environment(SESSION)
            session.step(STEP)
            session.render(320, 240)
        del forks, fork, session
        gc.collect()
        figures.append(resident_mib())
        print(f"after {(round_number + 1) * per_round} forks released: {figures[-1]:.1f} MiB resident")
    growth = figures[-1] - figures[0]
    print(f"growth from the first round to the last: {growth:+.1f} MiB")


if __name__ == "__main__":
    main()
