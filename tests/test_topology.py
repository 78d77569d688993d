"""A world's definition, computers added and removed while it runs, and its debugging view."""
import copy
import re

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION
from test_frame import POISONED, fail_next_call

LAB = {"id": "lab", "profile": "linux", "address": "10.0.0.9", "user": "lee"}
LAB_NODE = {"id": "lab", "address": "10.0.0.9"}
LAB_LINKS = [{"from": "lab", "to": "ws", "latency_us": 500}]

# The small world with its network spelled out and a static site on the server.
HOSTED = dict(copy.deepcopy(SMALL_WORLD),
              network={"nodes": [{"id": "ws", "address": "10.0.0.1"}, {"id": "srv", "address": "10.0.0.2"}],
                       "links": [{"from": "ws", "to": "srv"}],
                       "dns": [{"name": "ws.test", "address": "10.0.0.1"}, {"name": "srv.test", "address": "10.0.0.2"}]},
              services=[{"id": "site", "kind": "static-site", "node": "srv", "domains": ["site.test"],
                         "initial_state": {}}])


def test_definition_is_the_read_and_written_definition(world):
    current = world.definition()
    assert list(current) == ["schema_version", "id", "profiles", "computers", "network", "services", "metadata"]
    assert current["id"] == "small" and current["schema_version"] == 1 and current["metadata"] is None
    assert [c["id"] for c in current["computers"]] == ["ws", "srv"]
    assert current["computers"][0]["initial_files"] == SMALL_WORLD["computers"][0]["initial_files"]
    # Written again, it reads as the same definition.
    assert halvane.World(current).definition() == current
    # Each call is new data: changing it changes nothing in the world.
    current["computers"].clear()
    assert len(world.definition()["computers"]) == 2


def test_add_computer_extends_definition_network_and_log(world, session):
    before = world.state_hash()
    world.add_computer(LAB, LAB_NODE, LAB_LINKS)
    current = world.definition()
    assert current["computers"][-1]["id"] == "lab"
    assert current["network"]["nodes"][-1] == {"id": "lab", "address": "10.0.0.9", "zone": "local"}
    assert current["network"]["links"][-1]["from"] == "lab"
    assert world.state_hash() != before

    event = world.trajectory()[-1]
    assert (event["kind"], event["machine"]) == ("topology.computer_added", "lab")
    assert sorted(event["data"]) == ["computer", "links", "node"]

    # Sessions opened before do not gain it; new ones may be granted it.
    assert session.step([["terminal.v1", "execute", "lab"]])["outcomes"][0]["error"]["reason"] == "machine_not_granted"
    lab = world.environment(dict(WORKSTATION, machines=["lab"]))
    ran = lab.step([{"family": "terminal.v1", "op": "execute", "machine": "lab", "payload": {"command": "whoami"}}])
    assert ran["outcomes"][0]["value"]["stdout"] == "lee\n"


def test_add_computer_by_keyword_and_array_forms(world):
    world.add_computer(links=[], node=["lab", "10.0.0.9"], computer=["lab", "linux", "10.0.0.9", "lee"])
    assert world.definition()["computers"][-1]["user"] == "lee"


@pytest.mark.parametrize("computer, node, links, pattern", [
    (LAB, LAB_NODE, LAB_LINKS, r"invalid: network node already exists"),
    (LAB, dict(LAB_NODE, address="10.0.0.10"), [], r"invalid: computer and network identity differ"),
    (dict(LAB, node="elsewhere"), LAB_NODE, [], r"invalid: computer and network identity differ"),
    (dict(LAB, id="ws2", address="10.0.0.1"), dict(LAB_NODE, id="ws2", address="10.0.0.1"), [],
     r"invalid: computer address belongs to another node"),
    (dict(LAB, id=""), dict(LAB_NODE, id=""), [], r"invalid: empty or duplicate computer id: "),
    (dict(LAB, profile="plan9"), LAB_NODE, [], r"invalid: unknown profile plan9"),
    ('{"id": "lab"}', LAB_NODE, [], r"invalid type: string .*, expected struct ComputerDefinition at line 1 column \d+"),
    (LAB, "lab", [], r"invalid type: string \"lab\", expected struct NetworkNode at line 1 column \d+"),
    (LAB, LAB_NODE, LAB_LINKS[0], r"invalid type: map, expected a sequence at line 1 column \d+"),
    ({"id": "lab"}, LAB_NODE, [], r"missing field `profile` at line 1 column \d+"),
    (LAB, LAB_NODE, [{"from": "lab"}], r"missing field `to` at line 1 column \d+"),
    (LAB, LAB_NODE, [{"from": "lab", "to": "nowhere"}], r"invalid: invalid network link"),
])
def test_refused_add_computer_changes_nothing(world, computer, node, links, pattern):
    # The first case is a second, equal call.
    if links is LAB_LINKS:
        world.add_computer(computer, node, links)
    before = (world.definition(), world.state_hash(), world.trajectory())
    with pytest.raises(ValueError) as raised:
        world.add_computer(computer, node, links)
    assert re.fullmatch(pattern, str(raised.value)), str(raised.value)
    assert (world.definition(), world.state_hash(), world.trajectory()) == before


def test_add_computer_argument_errors(world):
    with pytest.raises(TypeError) as raised:
        world.add_computer(LAB, LAB_NODE)
    assert str(raised.value) == "add_computer() missing required argument 'links' (pos 3)"
    with pytest.raises(TypeError) as raised:
        world.add_computer(LAB, LAB_NODE, [{"from": object()}])
    assert str(raised.value) == "Object of type object is not JSON serializable"
    assert len(world.definition()["computers"]) == 2


def test_remove_computer_prunes_definition_and_sessions():
    world = halvane.World(HOSTED)
    both = world.environment(dict(WORKSTATION, machines=["ws", "srv"], observations=["filesystem.v1"]))
    only_server = world.environment(dict(WORKSTATION, machines=["srv"]))
    world.add_computer(LAB, LAB_NODE, [{"from": "lab", "to": "srv"}])

    world.remove_computer("lab")
    world.remove_computer(id="ws")
    current = world.definition()
    assert [c["id"] for c in current["computers"]] == ["srv"]
    assert [n["id"] for n in current["network"]["nodes"]] == ["srv"]
    assert current["network"]["links"] == []
    assert [record["name"] for record in current["network"]["dns"]] == ["srv.test"]
    assert world.trajectory()[-1]["kind"] == "topology.computer_removed"
    assert world.trajectory()[-1]["data"] == {"node": "ws"}

    # The session keeps its other machine and no longer has the removed one.
    assert list(both.observe()["channels"]["filesystem.v1"]) == ["srv"]
    refused = both.step([["terminal.v1", "execute", "ws"]])["outcomes"][0]
    assert refused["error"]["reason"] == "machine_not_granted"
    assert only_server.observe()["tick"] == both.observe()["tick"]


@pytest.mark.parametrize("id, text", [
    ("nowhere", "not_found: computer"),
    ("", "not_found: computer"),
    ("srv", "invalid: migrate hosted services before removing computer"),
])
def test_refused_remove_computer_changes_nothing(id, text):
    world = halvane.World(HOSTED)
    session = world.environment(dict(WORKSTATION, machines=["ws", "srv"]))
    before = (world.definition(), world.state_hash(), session.observe())
    with pytest.raises(ValueError) as raised:
        world.remove_computer(id)
    assert str(raised.value) == text
    assert (world.definition(), world.state_hash(), session.observe()) == before


def test_remove_computer_argument_errors(world):
    for call, text in [
        (lambda: world.remove_computer(1), "argument 'id': must be str, not int"),
        (lambda: world.remove_computer(), "remove_computer() missing required argument 'id' (pos 1)"),
        (lambda: world.remove_computer(name="ws"), "'name' is an invalid keyword argument for remove_computer()"),
    ]:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == text


def test_reset_undoes_topology_changes(world):
    built = world.definition()
    world.add_computer(LAB, LAB_NODE, LAB_LINKS)
    world.remove_computer("srv")
    world.reset()
    assert world.definition() == built


def test_snapshots_carry_topology_between_worlds(world):
    world.add_computer(LAB, LAB_NODE, LAB_LINKS)
    saved, hash_then, definition_then = world.snapshot(), world.state_hash(), world.definition()

    other = halvane.World(SMALL_WORLD, 5)
    other.restore(saved)
    assert other.state_hash() == hash_then and other.definition() == definition_then
    imported = halvane.World(SMALL_WORLD)
    imported.import_snapshot(world.export_snapshot())
    assert imported.definition() == definition_then
    # Restoring an earlier snapshot takes the computer away again.
    fresh = halvane.World(SMALL_WORLD)
    before = fresh.snapshot()
    fresh.restore(saved)
    fresh.restore(before)
    assert [c["id"] for c in fresh.definition()["computers"]] == ["ws", "srv"]


def test_inspect_is_the_kernel_view(world, session):
    session.step([["terminal.v1", "execute", "ws", {"command": "ls"}]])
    view = world.inspect()
    assert sorted(view) == ["definition", "engine", "state"]
    assert view["engine"] == "halvane/0.2.0"
    assert view["definition"] == world.definition()
    for part in ["clock", "determinism", "computers", "network", "services", "scheduler", "responses", "events"]:
        assert part in view["state"]
    assert view["state"]["events"] == world.trajectory()
    with pytest.raises(TypeError):
        world.inspect(1)


def test_poisoned_world_refuses_every_topology_method(world):
    fail_next_call(world)
    with pytest.raises(BaseException):
        world.inspect()
    for call in [world.definition, world.inspect, lambda: world.remove_computer("srv"),
                 lambda: world.add_computer(LAB, LAB_NODE, [])]:
        with pytest.raises(RuntimeError) as refused:
            call()
        assert str(refused.value) == POISONED
