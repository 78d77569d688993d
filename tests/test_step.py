"""Stepping and observing an actor session: the batch read, the result's JSON form."""
import re

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION


def write(path, content="x", machine="ws"):
    return {"family": "filesystem.v1", "op": "write", "machine": machine,
            "payload": {"path": path, "content": content}}


def read(session, path):
    outcome = session.step([{"family": "filesystem.v1", "op": "read", "machine": "ws",
                             "payload": {"path": path}}])["outcomes"][0]
    return outcome["value"] if outcome["success"] else None


def fresh_session(**config):
    return halvane.World(SMALL_WORLD).environment(dict(WORKSTATION, **config))


def test_empty_batch(session):
    result = session.step([])
    assert list(result) == ["observation", "outcomes", "tick", "pending"]
    assert list(result["observation"]) == ["tick", "channels"]
    assert result["outcomes"] == []
    assert isinstance(result["tick"], int) and isinstance(result["pending"], int)
    assert result["observation"] == session.observe()


def test_outcome_forms(session):
    result = session.step([
        {"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": {"command": "cat notes.txt"}},
        {"family": "terminal.v1", "op": "execute", "machine": "srv", "payload": {"command": "ls"}},
        {"family": "terminal.v1", "op": "execute", "machine": "ws"},
    ])
    ran, not_granted, no_command = result["outcomes"]

    assert list(ran) == ["index", "success", "value", "error", "effect"]
    assert ran["index"] == 0 and ran["success"] is True and ran["error"] is None
    assert ran["value"]["stdout"] == "milk\nbread\n"
    assert list(ran["value"]) == sorted(ran["value"])
    # An effect with no windows and no address has only what changed and the state.
    assert list(ran["effect"]) == ["changed", "state"]
    assert ran["effect"]["changed"] == ["terminal"]

    # A refused action has no effect; its error carries the reason.
    assert list(not_granted) == ["index", "success", "value", "error"]
    assert not_granted["value"] is None
    assert list(not_granted["error"]) == ["code", "message", "reason"]
    assert not_granted["error"]["reason"] == "machine_not_granted"

    # An error without a reason has only a code and a message.
    assert no_command["success"] is False
    assert list(no_command["error"]) == ["code", "message"]

    for outcome in (ran, no_command):
        state = outcome["effect"]["state"]
        assert isinstance(state, str) and re.fullmatch(r"0|[1-9][0-9]{0,19}", state)
        assert int(state) < 2**64


def test_object_array_and_extra_keys_read_alike():
    forms = [
        [["terminal.v1", "execute", "ws"]],
        [{"family": "terminal.v1", "op": "execute", "machine": "ws"}],
        [{"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": None}],
        [("terminal.v1", "execute", "ws", None)],
        [{"note": [1, {"x": 2}], "machine": "ws", "op": "execute", "family": "terminal.v1"}],
    ]
    results = [fresh_session().step(actions) for actions in forms]
    assert all(result == results[0] for result in results)

    with_payload = [
        [["terminal.v1", "execute", "ws", {"command": "ls"}]],
        [{"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": {"command": "ls"}}],
    ]
    first, second = (fresh_session().step(actions) for actions in with_payload)
    assert first == second and first["outcomes"][0]["success"]


@pytest.mark.parametrize("actions, message", [
    ({}, r"invalid type: map, expected a sequence at line 1 column \d+"),
    ("[]", r"invalid type: string \"\[\]\", expected a sequence at line 1 column \d+"),
    (None, r"invalid type: null, expected a sequence at line 1 column \d+"),
    ([1], r"invalid type: integer `1`, expected struct ActionEnvelope at line 1 column \d+"),
    ([{"family": "terminal.v1", "machine": "ws"}], r"missing field `op` at line 1 column \d+"),
    ([{"machine": "ws"}], r"missing field `family` at line 1 column \d+"),
    ([{"family": "a", "op": "b", "machine": "ws", "op": "c"}], None),  # a Python dict keeps one key
    ([["terminal.v1", "execute"]],
     r"invalid length 2, expected struct ActionEnvelope with 4 elements at line 1 column \d+"),
    ([[]], r"invalid length 0, expected struct ActionEnvelope with 4 elements at line 1 column \d+"),
    ([["a", "b", "c", None, 5]], r"trailing characters at line 1 column \d+"),
    ([{"family": 1, "op": "b", "machine": "c"}], r"invalid type: integer `1`, expected a string at line 1 column \d+"),
])
def test_refused_batches(session, actions, message):
    if message is None:
        assert len(session.step(actions)["outcomes"]) == 1
        return
    with pytest.raises(ValueError) as raised:
        session.step(actions)
    assert re.fullmatch(message, str(raised.value)), str(raised.value)


@pytest.mark.parametrize("payload", [float("nan"), float("inf"), -float("inf"), "\ud800", {"k": "\udfff"}])
def test_unreadable_payloads_run_nothing(session, payload):
    before = session.observe()
    batch = [write("/home/ana/first.txt"), {"family": "x", "op": "y", "machine": "ws", "payload": payload}]
    with pytest.raises(ValueError) as raised:
        session.step(batch)
    assert " at line 1 column " in str(raised.value)
    assert session.observe() == before
    assert read(session, "/home/ana/first.txt") is None


def nested(levels):
    value = None
    for _ in range(levels):
        value = [value]
    return value


def test_nesting_limit_counts_the_whole_batch(session):
    # The batch's array and the action's object are two levels: 125 more make 127.
    action = {"family": "x.v1", "op": "y", "machine": "ws"}
    assert len(session.step([dict(action, payload=nested(125))])["outcomes"]) == 1
    with pytest.raises(ValueError) as raised:
        session.step([dict(action, payload=nested(126))])
    assert re.fullmatch(r"recursion limit exceeded at line 1 column \d+", str(raised.value))
    # Brackets inside strings are text, not nesting.
    assert session.step([dict(action, payload="[" * 500)])["outcomes"][0]["index"] == 0


def test_budget_boundary():
    session = fresh_session(action_budget=2)
    assert len(session.step([write("/home/ana/a.txt"), write("/home/ana/b.txt")])["outcomes"]) == 2
    before = session.observe()
    with pytest.raises(ValueError) as raised:
        session.step([write("/home/ana/c.txt")] * 3)
    assert str(raised.value) == "denied: action batch exceeds budget"
    assert session.observe() == before
    assert read(session, "/home/ana/c.txt") is None
    assert read(session, "/home/ana/a.txt") == read(session, "/home/ana/b.txt")


def test_observe_changes_nothing(session):
    session.step([{"family": "terminal.v1", "op": "execute", "machine": "ws", "payload": {"command": "ls"}}])
    first, second = session.observe(), session.observe()
    assert first == second
    assert list(first) == ["tick", "channels"]
    assert list(first["channels"]) == ["filesystem.v1", "terminal.v1"]
    assert first["channels"]["terminal.v1"]["ws"]["stdout"] == "notes.txt\n"


def test_channels_follow_the_grant(world):
    terminal_only = world.environment(dict(WORKSTATION, observations=["terminal.v1"]))
    assert list(terminal_only.observe()["channels"]) == ["terminal.v1"]
    assert terminal_only.step([])["observation"] == terminal_only.observe()


def test_record_argument_errors_from_json_dumps(session):
    with pytest.raises(TypeError) as raised:
        session.step([{"family": "a", "op": "b", "machine": "ws", "payload": {1, 2}}])
    assert str(raised.value) == "Object of type set is not JSON serializable"
