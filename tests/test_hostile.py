"""Hostile input against the whole Python surface: wrong types everywhere, odd keywords, deep
and huge records, re-entrant calls from json hooks, threads, objects outliving their world,
foreign snapshots, chains of forks, tampered snapshot documents and odd frame sizes.

Each refusal must be an ordinary exception that leaves the world as it was and usable.
HV_HOSTILE_LONG=1 runs the tampering and thread probes at a larger scale.
"""
import copy
import gc
import json
import os
import random
import re
import threading

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION

LONG = bool(os.environ.get("HV_HOSTILE_LONG"))

SEEING = dict(WORKSTATION, observations=["terminal.v1", "filesystem.v1", "pixels.v1", "semantic.v1"])


def execute(command, machine="ws"):
    return {"family": "terminal.v1", "op": "execute", "machine": machine, "payload": {"command": command}}


def stdout(session, command):
    return session.step([execute(command)])["outcomes"][0]["value"]["stdout"]


class RaisingIndex:
    def __index__(self):
        raise ZeroDivisionError("index refused")


class GarbageIndex:
    def __index__(self):
        return "seven"


class IntSub(int):
    pass


class StrSub(str):
    pass


class RaisingStr:
    def __str__(self):
        raise ZeroDivisionError("str refused")

    def __len__(self):
        raise ZeroDivisionError("len refused")


HOSTILE_VALUES = [None, b"ws", bytearray(b"ws"), memoryview(b"ws"), IntSub(3), StrSub("nowhere"), RaisingIndex(),
                  GarbageIndex(), RaisingStr(), 2**64, -2**63 - 1, 1.5, float("nan"), float("inf"), True,
                  "\ud800", "a\0b", "x" * 10_000_000, object()]

# Every argument of every method, as a call taking the hostile value.
CALLS = {
    "World(definition)": lambda world, session, value: halvane.World(value),
    "World(seed)": lambda world, session, value: halvane.World(SMALL_WORLD, value),
    "environment(config)": lambda world, session, value: world.environment(value),
    "session(id)": lambda world, session, value: world.session(value),
    "restore(snapshot)": lambda world, session, value: world.restore(value),
    "fork(snapshot)": lambda world, session, value: world.fork(value),
    "reset(seed)": lambda world, session, value: world.reset(seed=value),
    "import_snapshot(json)": lambda world, session, value: world.import_snapshot(value),
    "add_computer(computer)": lambda world, session, value: world.add_computer(value, {"id": "c"}, []),
    "add_computer(node)": lambda world, session, value: world.add_computer(
        {"id": "c", "profile": "linux", "address": "10.0.0.9", "user": "u"}, value, []),
    "add_computer(links)": lambda world, session, value: world.add_computer(
        {"id": "c", "profile": "linux", "address": "10.0.0.9", "user": "u"}, {"id": "c"}, value),
    "remove_computer(id)": lambda world, session, value: world.remove_computer(value),
    "step(actions)": lambda world, session, value: session.step(value),
    "step(action)": lambda world, session, value: session.step([value]),
    "step(payload)": lambda world, session, value: session.step(
        [{"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": value}]),
    "scene(width)": lambda world, session, value: session.scene(value, 8),
    "render(height)": lambda world, session, value: session.render(8, height=value),
}


@pytest.fixture(scope="module")
def shared():
    """One world with a seeing session, shared by the table of hostile arguments."""
    world = halvane.World(SMALL_WORLD)
    return world, world.environment(SEEING)


@pytest.mark.parametrize("value", HOSTILE_VALUES, ids=lambda value: type(value).__name__)
@pytest.mark.parametrize("call", CALLS)
def test_hostile_arguments_are_ordinary_errors_and_change_nothing(shared, call, value):
    world, session = shared
    before = world.state_hash()
    try:
        result = CALLS[call](world, session, value)
    except (TypeError, ValueError, OverflowError, ZeroDivisionError, UnicodeEncodeError):
        assert world.state_hash() == before
    else:
        # What is accepted is a valid argument (an int subclass, a bool, a str subclass ...):
        # put back whatever it changed.
        assert result is None or isinstance(result, (dict, halvane.World, halvane.Environment))
        world.reset()
    assert session.observe()["tick"] >= 0
    assert len(world.state_hash()) == 64


@pytest.mark.parametrize("keyword", ["\ud800", "se\0ed", "seed\0", "SEED", "se\u00e9d"])
def test_unknown_keywords_are_named_whole(world, keyword):
    before = world.state_hash()
    with pytest.raises(TypeError) as raised:
        world.reset(**{keyword: 1})
    assert str(raised.value) == f"'{keyword}' is an invalid keyword argument for reset()"
    with pytest.raises(TypeError) as raised:
        halvane.World(SMALL_WORLD, **{keyword: 1})
    assert str(raised.value) == f"'{keyword}' is an invalid keyword argument for World()"
    assert world.state_hash() == before


def test_keyword_given_twice_or_with_its_position(world, session):
    with pytest.raises(TypeError, match=r"argument for reset\(\) given by name \('seed'\) and position \(1\)"):
        world.reset(1, seed=1)
    with pytest.raises(TypeError, match=r"argument for render\(\) given by name \('width'\) and position \(1\)"):
        session.render(8, 8, width=8)
    with pytest.raises(TypeError):
        session.render(8, 8, 8)


def test_error_texts_keep_a_nul_whole():
    # The kernel names the unknown profile; the NUL inside it does not cut the text short.
    definition = {"id": "w", "computers": [{"id": "c", "profile": "zz\0q", "address": "10.0.0.1", "user": "u"}]}
    with pytest.raises(ValueError) as raised:
        halvane.World(definition)
    assert str(raised.value) == "invalid: unknown profile zz\0q"


def nested_list(depth):
    nested = []
    for _ in range(depth):
        nested = [nested]
    return nested


@pytest.mark.parametrize("depth", [126, 127, 128, 500])
def test_deep_records_are_refused_or_read(world, session, depth):
    nested = nested_list(depth)
    before = world.state_hash()
    calls = [lambda: session.step(nested), lambda: session.step([execute("true") | {"x": nested}]),
             lambda: world.environment(dict(WORKSTATION, extra=nested)),
             lambda: halvane.World(dict(SMALL_WORLD, metadata={"deep": nested}))]
    for call in calls:
        try:
            call()
        except ValueError as error:
            assert " at line 1 column " in str(error)
    world.reset()
    assert world.state_hash() == before


def test_records_deeper_than_the_interpreter_allows(world, session):
    before = world.state_hash()
    with pytest.raises(RecursionError):
        session.step(nested_list(100_000))
    with pytest.raises(RecursionError):
        halvane.World({"id": "w", "metadata": nested_list(100_000)})
    assert world.state_hash() == before


@pytest.mark.parametrize("text", ["[" * 1_000_000, '{"version":' * 1_000_000, "x" * 10_000_000,
                                  '{"version":1' + " " * 10_000_000, "\0", ""])
def test_huge_and_deep_import_texts_are_refused(world, session, text):
    session.step([execute("echo kept > kept.txt")])
    before = world.state_hash()
    with pytest.raises(ValueError, match=r"^serialization: "):
        world.import_snapshot(text)
    assert world.state_hash() == before
    assert stdout(session, "cat kept.txt") == "kept\n"


class ReenteringDict(dict):
    """An action whose serialisation calls back into the world that is being stepped."""

    def __init__(self, world, session, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.world = world
        self.session = session
        self.calls = 0

    def items(self):
        self.calls += 1
        self.session.step([execute("echo inner >> order.txt")])
        self.world.state_hash()
        self.world.fork(self.world.snapshot())
        self.session.observe()
        return super().items()


def test_reentrant_calls_from_json_hooks_run_before_the_lock(world, session):
    action = ReenteringDict(world, session, execute("echo outer >> order.txt"))
    session.step([action])
    assert action.calls == 1
    assert stdout(session, "cat order.txt") == "inner\nouter\n"
    world.import_snapshot(world.export_snapshot())


def test_reentrant_calls_from_a_replaced_json_module(world, session, monkeypatch):
    real_dumps, real_loads = json.dumps, json.loads
    seen = []

    def dumps(value):
        if not seen:
            seen.append("dumps")
            session.step([execute("echo from-dumps >> order.txt")])
        return real_dumps(value)

    def loads(text):
        if len(seen) == 1:
            seen.append("loads")
            world.reset(1)
        return real_loads(text)

    monkeypatch.setattr(json, "dumps", dumps)
    monkeypatch.setattr(json, "loads", loads)
    result = session.step([execute("echo from-step >> order.txt")])
    monkeypatch.undo()
    assert seen == ["dumps", "loads"]
    assert result["outcomes"][0]["success"]
    # The hook's own step ran first and its result's loads reset the world, all before the
    # outer step took the lock: only the outer step's line is left.
    assert stdout(session, "cat order.txt") == "from-step\n"


def test_interrupt_inside_a_hook_leaves_the_world_usable(world, session):
    class Interrupting(dict):
        def items(self):
            raise KeyboardInterrupt

    before = world.state_hash()
    with pytest.raises(KeyboardInterrupt):
        session.step([Interrupting(execute("true"))])
    assert world.state_hash() == before
    assert stdout(session, "echo fine") == "fine\n"


def test_threads_share_one_world_without_losing_steps(world, session):
    threads, per_thread = (8, 200) if LONG else (4, 25)
    errors = []

    def work(index):
        try:
            mine = world.environment(WORKSTATION)
            for step in range(per_thread):
                mine.step([execute(f"echo {index}-{step} >> log.txt")])
                session.observe()
                if step % 5 == 0:
                    world.fork(world.snapshot()).state_hash()
                    gc.collect()
        except BaseException as error:  # noqa: BLE001 - every failure is reported below
            errors.append(error)

    workers = [threading.Thread(target=work, args=(index,)) for index in range(threads)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join(timeout=120)
    assert not any(worker.is_alive() for worker in workers)
    assert errors == []
    lines = stdout(session, "cat log.txt").splitlines()
    assert sorted(lines) == sorted(f"{index}-{step}" for index in range(threads) for step in range(per_thread))
    actions = [event for event in world.trajectory() if event["kind"] == "agent.action"]
    assert len(actions) == threads * per_thread + 1


def test_environment_and_snapshot_outlive_their_world():
    world = halvane.World(SMALL_WORLD)
    session = world.environment(SEEING)
    session.step([execute("echo alive > a.txt")])
    snapshot = world.snapshot()
    state = world.state_hash()
    del world
    gc.collect()
    assert stdout(session, "cat a.txt") == "alive\n"
    assert len(session.render(16, 16)["rgba"]) == 16 * 16 * 4
    other = halvane.World(SMALL_WORLD, seed=9)
    other.restore(snapshot)
    assert other.state_hash() == state
    del session
    gc.collect()
    assert other.fork(snapshot).state_hash() == state


def test_snapshots_from_other_worlds(world, session):
    foreign = halvane.World(dict(SMALL_WORLD, id="another"))
    foreign_snapshot = foreign.snapshot()
    before = world.state_hash()
    for call in (world.restore, world.fork):
        with pytest.raises(ValueError, match="^invalid: checkpoint belongs to a different world definition$"):
            call(foreign_snapshot)
    with pytest.raises(ValueError, match="^invalid: checkpoint belongs to a different world definition$"):
        world.import_snapshot(foreign.export_snapshot())
    assert world.state_hash() == before
    # A twin built from an equal definition takes this world's snapshot, and this one the twin's.
    twin = halvane.World(copy.deepcopy(SMALL_WORLD), seed=3)
    session.step([execute("echo mine > m.txt")])
    twin.restore(world.snapshot())
    assert twin.state_hash() == world.state_hash()
    twin.session(session.id).step([execute("echo twin > m.txt")])
    world.restore(twin.snapshot())
    assert stdout(session, "cat m.txt") == "twin\n"


def test_fork_of_a_fork_of_a_fork(world, session):
    session.step([execute("echo 0 > chain.txt")])
    chain = [world]
    for level in range(1, 5):
        fork = chain[-1].fork(chain[-1].snapshot())
        fork.session(session.id).step([execute(f"echo {level} >> chain.txt")])
        chain.append(fork)
    for level, member in enumerate(chain):
        text = stdout(member.session(session.id), "cat chain.txt")
        assert text == "".join(f"{number}\n" for number in range(level + 1))
    # All share the baseline: the deepest fork's state restores into the first world.
    world.restore(chain[-1].snapshot())
    assert world.state_hash() == chain[-1].state_hash()
    del chain[1:-1]
    gc.collect()
    assert stdout(session, "cat chain.txt") == "0\n1\n2\n3\n4\n"


def tampered_documents(document, count, seed):
    """Documents with one to three bits flipped, decoded leniently back to text."""
    generator = random.Random(seed)
    raw = document.encode()
    for _ in range(count):
        flipped = bytearray(raw)
        for _ in range(generator.randint(1, 3)):
            flipped[generator.randrange(len(flipped))] ^= 1 << generator.randrange(8)
        yield flipped.decode("utf-8", "replace")


def test_tampered_snapshot_documents(world):
    session = world.environment(SEEING)
    session.step([execute("echo hi > a.txt; mkdir d; sleep 100 &")])
    document = world.export_snapshot()
    state = world.state_hash()
    refused = 0
    for text in tampered_documents(document, 2000 if LONG else 150, seed=44):
        try:
            world.import_snapshot(text)
        except ValueError as error:
            refused += 1
            assert re.match(r"[a-z_]+: ", str(error))
            assert world.state_hash() == state
            continue
        # A flip the document's checks cannot see (a mode, a size, a name) gives a valid
        # world of its own: it must work like any other.
        if world.state_hash() != state:
            try:
                tampered = world.session(session.id)
                tampered.step([execute("ls -laR / > /dev/null; ps; cat a.txt; kill %1"), execute("cd d; touch x")])
                tampered.observe()
                tampered.render(32, 24)
            except ValueError:
                pass
            world.import_snapshot(world.export_snapshot())
            world.fork(world.snapshot()).state_hash()
        world.import_snapshot(document)
        assert world.state_hash() == state
    assert refused > 0


@pytest.mark.parametrize("width, height", [(1, 1), (3, 5), (1, 16_777_216), (16_777_216, 1), (4096, 4096),
                                           (65_536, 256)])
def test_frames_at_odd_sizes(width, height):
    session = halvane.World(SMALL_WORLD).environment(SEEING)
    frame = session.render(width, height)
    assert (frame["width"], frame["height"], len(frame["rgba"])) == (width, height, width * height * 4)
    scene = session.scene(width=width, height=height)
    assert (scene["width"], scene["height"]) == (width, height)


@pytest.mark.parametrize("width, height, exception", [
    (0, 1, ValueError), (1, 0, ValueError), (16_777_217, 1, ValueError), (2**32 - 1, 2**32 - 1, ValueError),
    (2**32, 1, OverflowError), (1, -1, OverflowError), (IntSub(2), True, None),
])
def test_frame_size_refusals(width, height, exception):
    session = halvane.World(SMALL_WORLD).environment(SEEING)
    if exception is None:
        assert len(session.render(width, height)["rgba"]) == 8
        return
    with pytest.raises(exception):
        session.render(width, height)


def test_ten_megabyte_strings(world, session):
    big = "é" * 5_000_000
    with pytest.raises(ValueError, match="^denied: unknown actor session$"):
        world.session(big)
    with pytest.raises(ValueError, match="^not_found: "):
        world.remove_computer(big)
    outcome = session.step([{"family": "filesystem.v1", "op": "write", "machine": "ws",
                             "payload": {"path": "/home/ana/big.txt", "content": big}}])["outcomes"][0]
    assert outcome["success"]
    assert stdout(session, "wc -c < big.txt").strip() == "10000000"
    assert halvane.World({"id": big}).state_hash() != world.state_hash()


SUBINTERPRETERS = r'''
import importlib, sys
import _xxsubinterpreters as interpreters
IMPORT = "try:\n    import halvane\n    print('imported')\nexcept ImportError as error:\n    print('ImportError:', error)\n"
if sys.argv[1] == "main-first":
    import halvane
interpreter = interpreters.create()
interpreters.run_string(interpreter, IMPORT)
interpreters.run_string(interpreter, IMPORT)
import halvane
first = halvane
del sys.modules["halvane"]
import halvane
importlib.reload(halvane)
print("same module:", halvane is first, len(halvane.World({"id": "w"}).state_hash()))
interpreters.run_string(interpreter, IMPORT)
'''


@pytest.mark.parametrize("order", ["main-first", "other-first"])
def test_other_interpreters_are_refused(order):
    # Run apart: an import that waited forever would otherwise stop the whole suite.
    import subprocess
    import sys

    module_path = os.path.dirname(halvane.__file__)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([module_path, os.environ.get("PYTHONPATH", "")]))
    done = subprocess.run([sys.executable, "-c", SUBINTERPRETERS, order], env=env, capture_output=True, text=True,
                          timeout=60)
    refusal = "ImportError: halvane can only be imported in the main interpreter"
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [refusal, refusal, "same module: True 64", refusal]


def test_no_weak_references_and_no_copies(world, session):
    import pickle
    import weakref

    for obj in (world, session, world.snapshot()):
        with pytest.raises(TypeError, match="cannot create weak reference"):
            weakref.ref(obj)
        for attempt in (copy.copy, copy.deepcopy, pickle.dumps):
            with pytest.raises(TypeError):
                attempt(obj)
