"""Building worlds and opening and finding actor sessions."""
import gc
import json
import re

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION

WRITE_NOTE = [{"family": "filesystem.v1", "op": "write", "machine": "ws",
               "payload": {"path": "/home/ana/a.txt", "content": "x"}}]


def effect_state(world):
    """The fingerprint of the world's state after one fixed write: equal worlds agree."""
    return world.environment(WORKSTATION).step(WRITE_NOTE)["outcomes"][0]["effect"]["state"]


def test_seed_forms_build_the_same_world():
    states = {effect_state(world) for world in (
        halvane.World(SMALL_WORLD),
        halvane.World(SMALL_WORLD, 0),
        halvane.World(definition=SMALL_WORLD, seed=0),
        halvane.World(seed=0, definition=SMALL_WORLD),
    )}
    assert len(states) == 1


def test_largest_seed_builds():
    halvane.World(SMALL_WORLD, 2**64 - 1)
    halvane.World(SMALL_WORLD, seed=True)


@pytest.mark.parametrize("seed, exception, text", [
    (-1, OverflowError, None),
    (2**64, OverflowError, None),
    (None, TypeError, "argument 'seed': 'NoneType' object cannot be interpreted as an integer"),
    (1.0, TypeError, "argument 'seed': 'float' object cannot be interpreted as an integer"),
    ("1", TypeError, "argument 'seed': 'str' object cannot be interpreted as an integer"),
])
def test_bad_seeds_fail_before_the_definition(seed, exception, text):
    with pytest.raises(exception) as raised:
        halvane.World("not even a definition", seed)
    if text:
        assert str(raised.value) == text


def test_definition_as_text_is_refused_but_its_parse_builds():
    text = json.dumps(SMALL_WORLD)
    with pytest.raises(ValueError) as raised:
        halvane.World(text)
    assert re.fullmatch(r"invalid type: string .*, expected struct WorldDefinition at line 1 column \d+",
                        str(raised.value))
    halvane.World(json.loads(text))


@pytest.mark.parametrize("definition, message", [
    ({"schema_version": 1}, r"missing field `id` at line 1 column \d+"),
    ([], r"invalid length 1, expected struct WorldDefinition with 7 elements at line 1 column \d+"),
    ([1], r"invalid length 1, expected struct WorldDefinition with 7 elements at line 1 column \d+"),
    (["w"], r"invalid type: string \"w\", expected u32 at line 1 column \d+"),
    ({"id": 1}, r"invalid type: integer `1`, expected a string at line 1 column \d+"),
    ({"id": "w", "schema_version": 2}, r"invalid: unsupported world schema version"),
])
def test_refused_definitions(definition, message):
    with pytest.raises(ValueError) as raised:
        halvane.World(definition)
    assert re.fullmatch(message, str(raised.value)), str(raised.value)


def test_definition_forms_that_build(definition):
    assert effect_state(halvane.World(dict(definition, unknown={"any": [1]}))) == effect_state(halvane.World(definition))
    halvane.World({"id": "w"})
    halvane.World([1, "w"])


def test_session_ids_count_from_zero_and_refusals_use_no_number(world):
    assert world.environment(WORKSTATION).id == "session-0"
    for config, text in [
        (dict(WORKSTATION, action_budget=0), "invalid: invalid actor configuration"),
        (dict(WORKSTATION, actor="  "), "invalid: invalid actor configuration"),
        (dict(WORKSTATION, machines=["nowhere"]), "invalid: unknown granted machine"),
        (dict(WORKSTATION, actions=["teleport.v1"]), "invalid: unknown action family"),
        (dict(WORKSTATION, observations=["smell.v1"]), "invalid: unknown observation channel"),
    ]:
        with pytest.raises(ValueError) as raised:
            world.environment(config)
        assert str(raised.value) == text
    assert world.environment(dict(WORKSTATION, actor="other")).id == "session-1"


def test_config_reader_refusals(world):
    with pytest.raises(ValueError) as raised:
        world.environment({"actor": "a", "machines": ["ws"], "actions": []})
    assert re.fullmatch(r"missing field `observations` at line 1 column \d+", str(raised.value))
    with pytest.raises(ValueError) as raised:
        world.environment(["a", ["ws"], [], []][:3])
    assert "invalid length 3, expected struct EnvironmentConfig with 5 elements" in str(raised.value)
    assert world.environment(["a", ["ws"], [], []]).id == "session-0"


def test_default_action_budget_is_1024(world):
    session = world.environment(WORKSTATION)
    # Actions aimed at a machine the session was not granted are refused one by one.
    refused = [["terminal.v1", "execute", "srv"]]
    assert len(session.step(refused * 1024)["outcomes"]) == 1024
    with pytest.raises(ValueError) as raised:
        session.step(refused * 1025)
    assert str(raised.value) == "denied: action batch exceeds budget"


def test_session_finds_open_sessions_only(world):
    opened = world.environment(WORKSTATION)
    found = world.session("session-0")
    assert found.id == opened.id and found is not opened
    for unknown in ["session-1", "", "SESSION-0"]:
        with pytest.raises(ValueError) as raised:
            world.session(unknown)
        assert str(raised.value) == "denied: unknown actor session"


def test_an_environment_keeps_its_world_alive():
    world = halvane.World(SMALL_WORLD)
    session = world.environment(WORKSTATION)
    del world
    gc.collect()
    assert session.step(WRITE_NOTE)["outcomes"][0]["success"]
    assert session.id == "session-0"
