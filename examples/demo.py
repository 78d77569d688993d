"""The halvane demo: one agent session on the office world (examples/office.json).

The session is granted every action family and observation channel. It runs commands on
both computers, works with files, asks the intranet site for pages and records over HTTP,
opens windows on the desktop, browses the site, clicks the guest book's field where the
frame shows it, types a message and sends it, observes every channel and saves the frame
it sees as build/demo/frame.png. Last it shows that a snapshot, a fork, and an export
imported into a fresh world all give back the same state hash.

Run it with `make demo`, or `PYTHONPATH=build/module python3 examples/demo.py [out_dir]`.
"""
import json
import os
import struct
import sys
import zlib

import halvane

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD_FILE = os.path.join(HERE, "office.json")
DEFAULT_OUT = os.path.join(HERE, os.pardir, "build", "demo")

# Everything an agent may do and see on both computers.
EVERY_GRANT = {
    "actor": "agent",
    "machines": ["ws", "srv"],
    "actions": ["terminal.v1", "filesystem.v1", "http.v1", "application.v1", "browser.v1",
                "keyboard.v1", "pointer.v1"],
    "observations": ["semantic.v1", "terminal.v1", "browser.v1", "filesystem.v1", "pixels.v1"],
}

SITE = "http://intranet.test"
FRAME_SIZE = (1024, 768)


def load_world():
    """The office world's definition as Python data."""
    with open(WORLD_FILE, encoding="utf-8") as source:
        return json.load(source)


def png_file(width, height, rgba):
    """An RGBA frame as the bytes of a PNG file (8-bit RGBA, rows unfiltered)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    stride = width * 4
    rows = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6))
            + chunk(b"IEND", b""))


def find_target(scene, interaction):
    """The frame point at the middle of the topmost node that acts on `interaction`, found
    as the window's control "window:N:" + interaction. A node's bounds are in its own
    space; its transform (a 2x2 matrix in 1/1024 steps and an offset) maps them into the
    frame, and its clip must hold the point."""
    best = None
    for node in scene["nodes"]:
        target = node.get("interaction") or ""
        if target.startswith("window:") and target.split(":", 2)[2:] == [interaction]:
            if best is None or node["z"] >= best["z"]:
                best = node
    if best is None:
        raise LookupError(f"nothing in the frame acts on {interaction!r}")
    bounds, matrix, clip = best["bounds"], best["transform"], best["clip"]
    local_x, local_y = bounds["x"] + bounds["width"] // 2, bounds["y"] + bounds["height"] // 2
    x = (matrix["a"] * local_x + matrix["c"] * local_y) // 1024 + matrix["tx"]
    y = (matrix["b"] * local_x + matrix["d"] * local_y) // 1024 + matrix["ty"]
    if not (clip["x"] <= x < clip["x"] + clip["width"] and clip["y"] <= y < clip["y"] + clip["height"]):
        raise LookupError(f"{interaction!r} is scrolled out of sight")
    return x, y


class Agent:
    """One session and a running account of what it did."""

    def __init__(self, session, say):
        self.session = session
        self.say = say

    def act(self, family, op, machine, payload=None):
        """Runs one action; stops the demo when the world refuses it."""
        action = {"family": family, "op": op, "machine": machine}
        if payload is not None:
            action["payload"] = payload
        outcome = self.session.step([action])["outcomes"][0]
        if not outcome["success"]:
            raise RuntimeError(f"{family} {op} on {machine} failed: {outcome['error']}")
        changed = outcome["effect"]["changed"] if "effect" in outcome else []
        self.say(f"  {family:<15} {op:<9} {machine:<4} {' '.join(changed)}")
        return outcome["value"]

    def run(self, machine, command):
        value = self.act("terminal.v1", "execute", machine, {"command": command})
        for line in value["stdout"].splitlines():
            self.say(f"      | {line}")
        return value


def main(out_dir=DEFAULT_OUT, say=print):
    """Runs the demo; returns what a caller may check (hashes, paths, counts)."""
    definition = load_world()
    world = halvane.World(definition, seed=7)
    session = world.environment(EVERY_GRANT)
    agent = Agent(session, say)
    say(f"halvane {halvane.__version__}: world {definition['id']!r}, session {session.id}")

    # Commands on both machines: the server reaches the site by name, the workstation
    # searches its home.
    say("commands")
    agent.run("srv", f"curl -s {SITE}/robots.txt; tail -n 1 deploy.log")
    agent.run("ws", "grep -rn TODO notes.txt Documents | sort; sh Projects/hello/hello.sh Bo")

    # Files: write, read back, list and stat.
    say("files")
    agent.act("filesystem.v1", "write", "ws", {"path": "Documents/minutes.txt", "content": "Agreed: new coffee.\n"})
    read = agent.act("filesystem.v1", "read", "ws", {"path": "Documents/minutes.txt"})
    listing = agent.act("filesystem.v1", "list", "ws", {"path": "Documents"})
    agent.act("filesystem.v1", "stat", "ws", {"path": "notes.txt"})
    say(f"      read {read['content']!r}; Documents holds {len(listing)} entries")

    # HTTP to the site: a page in the native page format, then a shared record.
    say("http")
    page = agent.act("http.v1", "request", "ws", {"method": "GET", "url": SITE + "/"})
    title = json.loads(bytes(page["body"]))["title"]
    agent.act("http.v1", "request", "ws", {"method": "PUT", "url": SITE + "/api/records/visitor",
                                           "headers": {"content-type": "application/json"},
                                           "body": list(b'"ana"')})
    say(f"      GET / -> {page['status']} {page['headers']['content-type']} {title!r}")

    # Windows: what can be launched, then a file manager and an editor.
    say("windows")
    apps = agent.act("application.v1", "list", "ws", {})
    files = agent.act("application.v1", "launch", "ws", {"kind": "files", "argument": "Documents"})["window"]
    agent.act("application.v1", "launch", "ws", {"kind": "editor", "argument": "notes.txt"})
    agent.act("application.v1", "focus", "ws", {"window": files})
    say(f"      launchable: {', '.join(app['id'] for app in apps if app['launchable'])}")

    # Browser: the intranet's front page in a browser window.
    say("browser")
    agent.act("browser.v1", "navigate", "ws", {"url": SITE + "/"})

    # Pointer: click the guest book's field where the frame shows it.
    say("pointer")
    width, height = FRAME_SIZE
    x, y = find_target(session.scene(width, height), "content:message")
    agent.act("pointer.v1", "click", "ws", {"x": x, "y": y, "width": width, "height": height})
    say(f"      clicked the message field at ({x}, {y})")

    # Typing: a message into the focused field, sent with Enter; then the guest book.
    say("typing")
    agent.act("keyboard.v1", "type", "ws", {"text": "Hello from Ana's desk"})
    agent.act("keyboard.v1", "key", "ws", {"key": "Enter"})
    agent.act("browser.v1", "navigate", "ws", {"url": SITE + "/records"})

    # Every channel, observed.
    observation = session.observe()
    say(f"observe at tick {observation['tick']}: {', '.join(observation['channels'])}")
    browser = observation["channels"]["browser.v1"]["ws"]
    say(f"      browser at {browser['url']}: {browser['page']['title']!r}")

    # The frame the agent sees, as a PNG file.
    frame = session.render(width, height)
    os.makedirs(out_dir, exist_ok=True)
    frame_path = os.path.join(out_dir, "frame.png")
    with open(frame_path, "wb") as out:
        out.write(png_file(frame["width"], frame["height"], frame["rgba"]))
    say(f"frame {frame['width']}x{frame['height']} saved to {os.path.normpath(frame_path)}")

    # History: a snapshot, a fork, and an exported document imported into a fresh world
    # all hold the state of this moment.
    say("history")
    state = world.state_hash()
    snapshot = world.snapshot()
    agent.act("filesystem.v1", "write", "ws", {"path": "later.txt", "content": "after the snapshot\n"})
    changed = world.state_hash()
    world.restore(snapshot)
    restored = world.state_hash()
    forked = world.fork(snapshot).state_hash()
    exported = world.export_snapshot()
    fresh = halvane.World(definition, seed=7)
    fresh.import_snapshot(exported)
    imported = fresh.state_hash()
    say(f"  state now       {state}")
    say(f"  after a write   {changed}")
    say(f"  restored        {restored}")
    say(f"  forked          {forked}")
    say(f"  imported        {imported} (export of {len(exported):,} characters)")
    agree = state == restored == forked == imported != changed
    say("  snapshot, fork, export and import agree" if agree else "  the hashes DISAGREE")
    if not agree:
        raise RuntimeError("snapshot, fork, export and import disagree on the state hash")
    say(f"trajectory: {len(world.trajectory())} events")
    return {"state": state, "frame": frame_path, "rgba": frame["rgba"], "observation": observation}


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT)
