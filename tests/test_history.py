"""Snapshots, restore, forks, resets, the portable snapshot document, state hashes and the event log."""
import copy
import hashlib
import json
import re

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION
from test_frame import POISONED, fail_next_call
from test_topology import HOSTED


def run(session, command, machine="ws"):
    return session.step([{"family": "terminal.v1", "op": "execute", "machine": machine,
                          "payload": {"command": command}}])["outcomes"][0]


def cat(session, path):
    return run(session, f"cat {path}")["value"]["stdout"]


def entry_hash(entry):
    """An entry's hash as the journal defines it: SHA-256 of the compact [index, previous_hash, value]."""
    text = json.dumps([entry["index"], entry["previous_hash"], entry["value"]],
                      separators=(",", ":"), ensure_ascii=False)
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def test_journal_hashes_recompute(world, session):
    session.step([{"family": "filesystem.v1", "op": "write", "machine": "ws",
                   "payload": {"path": "/home/ana/é.txt", "content": "é\n\t\x01\x7f\u2028/\\\"😀"}}])
    run(session, "cat /home/ana/é.txt; ls /nowhere")
    session.step([])
    exported = world.export_snapshot()
    assert isinstance(exported, str) and " " not in exported[:200]
    document = json.loads(exported)
    assert list(document) == ["version", "kernel", "sessions", "next_session", "journal", "app_modules",
                              "interface_modules", "verify_steps"]
    entries = document["journal"]["entries"]
    assert len(entries) == 3
    previous = ""
    for index, entry in enumerate(entries):
        assert list(entry) == ["index", "previous_hash", "hash", "value"]
        assert entry["index"] == index and entry["previous_hash"] == previous
        assert entry["hash"] == entry_hash(entry)
        previous = entry["hash"]


def test_state_hash_fingerprints_the_world(world, session):
    first = world.state_hash()
    assert re.fullmatch(r"[0-9a-f]{64}", first)
    twin = halvane.World(SMALL_WORLD)
    twin.environment(WORKSTATION)
    assert world.state_hash() == twin.state_hash() == first
    assert halvane.World(SMALL_WORLD).state_hash() != first  # no session open
    run(session, "echo x > a.txt")
    assert world.state_hash() != first


def test_restore_rewinds_state_sessions_and_events(world, session):
    run(session, "echo one > a.txt")
    saved, hash_then, events_then = world.snapshot(), world.state_hash(), world.trajectory()
    run(session, "echo two > a.txt")
    later = world.environment(WORKSTATION)
    assert world.state_hash() != hash_then

    world.restore(saved)
    assert world.state_hash() == hash_then
    assert world.trajectory() == events_then
    assert cat(session, "a.txt") == "one\n"
    # The session opened after the snapshot is gone, and its number is free again.
    with pytest.raises(ValueError) as raised:
        later.observe()
    assert str(raised.value) == "denied: unknown actor session"
    assert world.environment(WORKSTATION).id == later.id

    # A snapshot never changes: restoring it again gives the same state.
    world.restore(snapshot=saved)
    assert world.state_hash() == hash_then


def test_snapshot_moves_between_worlds_of_equal_definitions(world, session):
    run(session, "echo one > a.txt")
    saved, hash_then = world.snapshot(), world.state_hash()

    other_seed = halvane.World(SMALL_WORLD, 42)
    other_seed.restore(saved)
    assert other_seed.state_hash() == hash_then
    assert halvane.World(SMALL_WORLD, 42).fork(saved).state_hash() == hash_then
    assert cat(other_seed.session(session.id), "a.txt") == "one\n"

    other_definition = halvane.World(dict(SMALL_WORLD, id="other"))
    before = other_definition.state_hash()
    for call in (other_definition.restore, other_definition.fork):
        with pytest.raises(ValueError) as raised:
            call(saved)
        assert str(raised.value) == "invalid: checkpoint belongs to a different world definition"
    assert other_definition.state_hash() == before


def test_forks_are_independent(world, session):
    run(session, "echo one > a.txt")
    saved, source_hash = world.snapshot(), world.state_hash()
    first, second = world.fork(saved), world.fork(snapshot=saved)
    assert isinstance(first, halvane.World) and first is not world
    assert first.state_hash() == second.state_hash() == source_hash
    assert first.trajectory() == world.trajectory()

    run(first.session(session.id), "echo fork > a.txt")
    assert first.state_hash() != source_hash
    assert second.state_hash() == world.state_hash() == source_hash
    assert cat(session, "a.txt") == "one\n"
    assert cat(first.session(session.id), "a.txt") == "fork\n"

    # A fork lives on after its source is gone.
    del world, session
    assert second.environment(WORKSTATION).id == "session-1"


def test_snapshot_outlives_its_world():
    world = halvane.World(SMALL_WORLD)
    run(world.environment(WORKSTATION), "echo one > a.txt")
    saved, hash_then = world.snapshot(), world.state_hash()
    del world
    fresh = halvane.World(SMALL_WORLD)
    fresh.restore(saved)
    assert fresh.state_hash() == hash_then


def test_reset_seeds():
    world = halvane.World(SMALL_WORLD, 42)
    built = world.state_hash()
    world.reset()
    omitted = world.state_hash()
    world.reset(0)
    assert world.state_hash() == omitted
    world.reset(seed=0)
    assert world.state_hash() == omitted
    assert halvane.World(SMALL_WORLD, 0).state_hash() == omitted
    world.reset(42)
    assert world.state_hash() == built
    world.reset(7)
    seven = world.state_hash()
    world.reset(7)
    assert world.state_hash() == seven
    world.reset(2**64 - 1)


def test_reset_keeps_sessions_and_empties_history(world, session):
    built = world.state_hash()
    run(session, "echo one > a.txt")
    assert world.trajectory()
    assert json.loads(world.export_snapshot())["journal"]["entries"]

    world.reset()
    # The session is logged in afresh, as when it was opened on the new world.
    assert world.state_hash() == built
    assert world.trajectory() == []
    assert json.loads(world.export_snapshot())["journal"] == {"entries": []}
    assert run(session, "cat a.txt")["value"]["exit_code"] != 0
    assert cat(session, "notes.txt") == "milk\nbread\n"
    assert world.environment(WORKSTATION).id == "session-1"


def test_export_import_round_trips(world, session):
    run(session, "echo one > a.txt")
    exported, hash_then, events_then = world.export_snapshot(), world.state_hash(), world.trajectory()

    # Into a fresh world built from the same definition, with another seed.
    fresh = halvane.World(SMALL_WORLD, 9)
    fresh.import_snapshot(exported)
    assert fresh.state_hash() == hash_then
    assert fresh.trajectory() == events_then
    assert fresh.export_snapshot() == exported

    # Into the same world after further steps.
    run(session, "echo two > a.txt")
    world.import_snapshot(json=exported)
    assert world.state_hash() == hash_then
    assert cat(session, "a.txt") == "one\n"


def test_copies_of_a_desktop_world_go_on_alike():
    # A desktop with windows, a browser on a site and a terminal: every copy of it, however
    # made, answers the same actions with the same states and observations.
    definition = copy.deepcopy(HOSTED)
    definition["metadata"] = {"desktop_themes": {"ws": "ubuntu"}}
    definition["computers"][0]["installed_apps"] = ["terminal", "browser"]
    config = dict(WORKSTATION, actions=["application.v1", "browser.v1", "keyboard.v1", "http.v1"],
                  observations=["semantic.v1", "browser.v1", "terminal.v1"])

    def act(world, *actions):
        return world.session("session-0").step([dict(a, machine="ws") for a in actions])

    world = halvane.World(definition)
    world.environment(config)
    act(world, {"family": "application.v1", "op": "launch", "payload": {"kind": "terminal"}},
        {"family": "keyboard.v1", "op": "type", "payload": {"text": "echo hi > a.txt\n"}},
        {"family": "application.v1", "op": "launch", "payload": {"kind": "browser"}},
        {"family": "browser.v1", "op": "navigate", "payload": {"url": "http://site.test/"}})

    imported = halvane.World(definition, 3)
    imported.import_snapshot(world.export_snapshot())
    restored = halvane.World(definition)
    restored.restore(world.snapshot())
    copies = [world, imported, restored, world.fork(world.snapshot())]
    assert len({twin.state_hash() for twin in copies}) == 1
    later = [act(twin, {"family": "http.v1", "op": "request", "payload": {"method": "GET", "url": "http://site.test/x"}},
                 {"family": "browser.v1", "op": "navigate", "payload": {"url": "http://site.test/y"}},
                 {"family": "application.v1", "op": "launch", "payload": {"kind": "terminal"}}) for twin in copies]
    assert all(result == later[0] for result in later)
    assert all(outcome["success"] for outcome in later[0]["outcomes"])
    assert len({twin.state_hash() for twin in copies}) == 1
    assert len({twin.export_snapshot() for twin in copies}) == 1


def edited(edit):
    """A maker of the exported document changed by `edit`."""
    def make(exported):
        document = json.loads(exported)
        edit(document)
        return json.dumps(document)
    return make


def nested(depth):
    value = []
    for _ in range(depth):
        value = [value]
    return value


@pytest.mark.parametrize("make, pattern", [
    (lambda exported: "garbage", r"serialization: expected value at line 1 column 1"),
    (lambda exported: "", r"serialization: EOF while parsing a value at line 1 column 0"),
    (lambda exported: exported + "x", r"serialization: trailing characters at line 1 column \d+"),
    (lambda exported: "[1]", r"serialization: invalid length 1, expected struct Snapshot with 8 elements .*"),
    (lambda exported: "{}", r"serialization: missing field `version` at line 1 column 2"),
    (edited(lambda d: d["kernel"]["definition"].update(metadata=nested(600))),
     r"serialization: recursion limit exceeded at line 1 column \d+"),
    (edited(lambda d: d["journal"]["entries"][0]["value"].update(session="session-9")),
     r"invalid: invalid action journal"),
    (edited(lambda d: d.update(version=2)), r"invalid: unsupported environment snapshot"),
    (edited(lambda d: d["sessions"]["session-0"].update(focused_machine="srv")), r"invalid: invalid actor snapshot"),
    (edited(lambda d: d["app_modules"].update({"service:bank": 99})), r"invalid: application module versions differ"),
    (edited(lambda d: d["kernel"].update(engine="halvane/9.9.9")), r"invalid: incompatible kernel checkpoint version"),
    (edited(lambda d: d["kernel"].update(external_pending=True)),
     r"external_effect_pending: checkpoint contains live host effects"),
    (edited(lambda d: d["kernel"]["baseline"].update(id="other")),
     r"invalid: checkpoint belongs to a different world definition"),
    (lambda exported: "\ud800", r"'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"),
])
def test_refused_import_changes_nothing(world, session, make, pattern):
    run(session, "echo one > a.txt")
    exported = world.export_snapshot()
    run(session, "echo two > a.txt")
    before = (world.state_hash(), world.trajectory(), world.export_snapshot())
    with pytest.raises(ValueError) as raised:
        world.import_snapshot(make(exported))
    assert re.fullmatch(pattern, str(raised.value)), str(raised.value)
    assert (world.state_hash(), world.trajectory(), world.export_snapshot()) == before


def test_import_from_another_definition_is_refused(world):
    other = halvane.World(dict(SMALL_WORLD, id="other"))
    before = other.state_hash()
    with pytest.raises(ValueError) as raised:
        other.import_snapshot(world.export_snapshot())
    assert str(raised.value) == "invalid: checkpoint belongs to a different world definition"
    assert other.state_hash() == before


def test_refused_reset_changes_nothing():
    # A hidden file where the desktop's trash folder belongs: an actor with a desktop
    # cannot log in until it is gone, so resetting to it fails that actor's login.
    definition = copy.deepcopy(SMALL_WORLD)
    definition["computers"][0]["initial_files"]["/home/ana/.local"] = "x"
    definition["metadata"] = {"desktop_themes": {"ws": "ubuntu"}}
    world = halvane.World(definition)
    terminal = world.environment(WORKSTATION)
    assert run(terminal, "rm /home/ana/.local")["success"]
    world.environment(dict(WORKSTATION, actions=["application.v1"]))

    before = (world.state_hash(), world.trajectory(), world.export_snapshot())
    with pytest.raises(ValueError) as raised:
        world.reset()
    assert str(raised.value) == "computer: permission denied: /home/ana/.local"
    assert (world.state_hash(), world.trajectory(), world.export_snapshot()) == before


def test_trajectory_is_the_event_log(world, session):
    assert world.trajectory() == []
    run(session, "ls")
    session.step([])
    events = world.trajectory()
    assert [event["sequence"] for event in events] == list(range(len(events)))
    for event in events:
        assert list(event) == ["sequence", "tick", "kind", "machine", "actor", "data"]
    action = events[-1]
    assert (action["kind"], action["machine"], action["actor"]) == ("agent.action", "ws", "agent")
    assert action["data"]["action"]["payload"] == {"command": "ls"}
    assert any(event["actor"] is None for event in events)
    # Each call is a new list: changing it changes nothing in the world.
    events.clear()
    assert world.trajectory()


def test_snapshot_class_is_opaque(world):
    saved = world.snapshot()
    assert type(saved) is halvane.Snapshot
    with pytest.raises(TypeError) as raised:
        halvane.Snapshot()
    assert str(raised.value) == "No constructor defined for Snapshot"
    with pytest.raises(AttributeError):
        saved.extra = 1


def test_argument_errors(world):
    cases = [
        (TypeError, lambda: world.restore(), "restore() missing required argument 'snapshot' (pos 1)"),
        (TypeError, lambda: world.restore(world), "argument 'snapshot': must be Snapshot, not halvane.World"),
        (TypeError, lambda: world.fork(None), "argument 'snapshot': must be Snapshot, not NoneType"),
        (TypeError, lambda: world.fork(snap=world.snapshot()), "'snap' is an invalid keyword argument for fork()"),
        (TypeError, lambda: world.import_snapshot(b"{}"), "argument 'json': must be str, not bytes"),
        (TypeError, lambda: world.import_snapshot({}), "argument 'json': must be str, not dict"),
        (TypeError, lambda: world.reset(None), "argument 'seed': 'NoneType' object cannot be interpreted as an integer"),
        (TypeError, lambda: world.reset(1.0), "argument 'seed': 'float' object cannot be interpreted as an integer"),
        (TypeError, lambda: world.reset(0, 1), "reset() takes at most 1 argument (2 given)"),
        (TypeError, lambda: world.snapshot(1), "snapshot() takes no arguments (1 given)"),
        (TypeError, lambda: world.state_hash(x=1), "'x' is an invalid keyword argument for state_hash()"),
        (TypeError, lambda: world.trajectory(None), "trajectory() takes no arguments (1 given)"),
        (TypeError, lambda: world.export_snapshot(None), "export_snapshot() takes no arguments (1 given)"),
        (OverflowError, lambda: world.reset(-1), None),
        (OverflowError, lambda: world.reset(2**64), None),
    ]
    before = world.state_hash()
    for exception, call, text in cases:
        with pytest.raises(exception) as raised:
            call()
        if text:
            assert str(raised.value) == text
    assert world.state_hash() == before


def test_poisoned_world_refuses_every_history_method(world, session):
    saved, exported = world.snapshot(), world.export_snapshot()
    fail_next_call(world)
    with pytest.raises(BaseException):
        world.state_hash()
    calls = [
        world.snapshot, lambda: world.restore(saved), lambda: world.fork(saved), world.reset,
        world.export_snapshot, lambda: world.import_snapshot(exported), world.state_hash, world.trajectory,
    ]
    for call in calls:
        with pytest.raises(RuntimeError) as refused:
            call()
        assert str(refused.value) == POISONED
    # The snapshots taken before are no part of the world and serve any other.
    rescued = halvane.World(SMALL_WORLD)
    rescued.import_snapshot(exported)
    other = halvane.World(SMALL_WORLD)
    other.restore(saved)
    assert rescued.state_hash() == other.state_hash()
    assert rescued.session(session.id).id == session.id
