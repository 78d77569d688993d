"""The module's frame: attributes, classes, text signatures, error mapping and poisoning."""
import ctypes
import inspect
import json
import pickle

import pytest

import halvane

from conftest import SMALL_WORLD, WORKSTATION

POISONED = ("the simulation panicked during an earlier call and this world can no longer be used; "
            "build a new World, or restore one from an exported snapshot")

# Every method the module registers, with its stored text signature line.
METHODS = [
    (halvane.World, "environment", "environment($self, config)"),
    (halvane.World, "session", "session($self, id)"),
    (halvane.World, "snapshot", "snapshot($self)"),
    (halvane.World, "restore", "restore($self, snapshot)"),
    (halvane.World, "fork", "fork($self, snapshot)"),
    (halvane.World, "reset", "reset($self, seed=0)"),
    (halvane.World, "export_snapshot", "export_snapshot($self)"),
    (halvane.World, "import_snapshot", "import_snapshot($self, json)"),
    (halvane.World, "state_hash", "state_hash($self)"),
    (halvane.World, "trajectory", "trajectory($self)"),
    (halvane.World, "definition", "definition($self)"),
    (halvane.World, "add_computer", "add_computer($self, computer, node, links)"),
    (halvane.World, "remove_computer", "remove_computer($self, id)"),
    (halvane.World, "inspect", "inspect($self)"),
    (halvane.Environment, "step", "step($self, actions)"),
    (halvane.Environment, "observe", "observe($self)"),
    (halvane.Environment, "scene", "scene($self, width=1024, height=768)"),
    (halvane.Environment, "render", "render($self, width=1024, height=768)"),
]


def fail_next_call(obj):
    """Makes the next call on the object's world fail as a broken invariant would."""
    library = ctypes.PyDLL(halvane.__file__)
    assert library.halvane_testing_fail_next_call(ctypes.py_object(obj)) == 0


def test_module_attributes_in_order():
    public = [name for name in vars(halvane) if not name.startswith("__") or name == "__version__"]
    assert public == ["__version__", "engine_version", "World", "Environment", "Snapshot"]
    assert halvane.__doc__ == ""


def test_world_class_signature():
    assert halvane.World.__text_signature__ == "(definition, seed=0)"
    assert str(inspect.signature(halvane.World)) == "(definition, seed=0)"
    assert not halvane.World.__doc__


@pytest.mark.parametrize("cls, name, line", METHODS, ids=[m[1] for m in METHODS])
def test_method_text_signatures(cls, name, line, world):
    method = getattr(cls, name)
    assert method.__text_signature__ == line[line.index("("):]
    assert method.__doc__ is None
    parameters = line[line.index("(") + 1:-1].split(", ")[1:]
    assert str(inspect.signature(method)) == "(" + ", ".join(["self", "/"] + parameters) + ")"
    receiver = world if cls is halvane.World else world.environment(WORKSTATION)
    assert str(inspect.signature(getattr(receiver, name))) == "(" + ", ".join(parameters) + ")"


@pytest.mark.parametrize("cls", [halvane.Environment, halvane.Snapshot])
def test_classes_without_constructor(cls):
    with pytest.raises(TypeError) as raised:
        cls()
    assert str(raised.value) == f"No constructor defined for {cls.__name__}"
    with pytest.raises(TypeError):
        cls.__new__(cls)


def test_snapshot_has_no_methods_or_attributes():
    assert [name for name in vars(halvane.Snapshot) if not name.startswith("_")] == []


@pytest.mark.parametrize("cls", [halvane.World, halvane.Environment, halvane.Snapshot])
def test_classes_are_final_and_closed(cls):
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    assert cls.__bases__ == (object,) or cls.__mro__[-1] is object


def test_instances_have_no_dictionary_and_no_pickling(world, session):
    for obj in (world, session):
        with pytest.raises(AttributeError):
            obj.extra = 1
        assert not hasattr(obj, "__dict__")
        with pytest.raises(TypeError):
            pickle.dumps(obj)
    with pytest.raises(AttributeError):
        session.id = "session-1"
    assert session.id == "session-0"


def test_identity_comparison(world):
    a = world.environment(WORKSTATION)
    b = world.session(a.id)
    assert a.id == b.id and a != b and hash(a) != hash(b)


def test_sim_error_is_code_and_message_without_reason(world):
    with pytest.raises(ValueError) as raised:
        world.session("session-9")
    assert str(raised.value) == "denied: unknown actor session"
    assert raised.value.args == ("denied: unknown actor session",)
    assert "unknown_session" not in repr(raised.value)


@pytest.mark.parametrize("bad, exception, text", [
    ({"id": "w", "x": object()}, TypeError, "Object of type object is not JSON serializable"),
    ({"id": "w", "n": float("nan")}, ValueError, "expected value at line 1 column "),
    ({"id": "w", "n": float("inf")}, ValueError, "expected value at line 1 column "),
    ({"id": "\ud800"}, ValueError, "at line 1 column "),
    ({"id": "\udc00"}, ValueError, "at line 1 column "),
])
def test_record_arguments_pass_through_json_dumps(bad, exception, text):
    with pytest.raises(exception) as raised:
        halvane.World(bad)
    assert text in str(raised.value)


def test_circular_record_raises_json_dumps_error():
    loop = {"id": "w"}
    loop["self"] = loop
    with pytest.raises(ValueError) as raised:
        halvane.World(loop)
    assert str(raised.value) == "Circular reference detected"


def test_argument_errors_name_method_and_argument(world, session):
    cases = [
        (lambda: world.environment(), "environment() missing required argument 'config' (pos 1)"),
        (lambda: world.environment(WORKSTATION, 1), "environment() takes exactly 1 argument (2 given)"),
        (lambda: world.session(ids="x"), "'ids' is an invalid keyword argument for session()"),
        (lambda: world.session("x", id="x"), "argument for session() given by name ('id') and position (1)"),
        (lambda: world.session(b"session-0"), "argument 'id': must be str, not bytes"),
        (lambda: session.observe(None), "observe() takes no arguments (1 given)"),
        (lambda: session.observe(x=1), "'x' is an invalid keyword argument for observe()"),
    ]
    for call, text in cases:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == text


def test_keyword_and_positional_forms_agree(world):
    by_position = world.environment(WORKSTATION)
    by_keyword = world.environment(config=WORKSTATION)
    assert (by_position.id, by_keyword.id) == ("session-0", "session-1")
    assert world.session(id="session-1").id == "session-1"
    assert by_keyword.step(actions=[]) == by_keyword.step([])


def test_internal_failure_poisons_the_world(world, session):
    other = halvane.World(SMALL_WORLD)
    fail_next_call(world)
    with pytest.raises(BaseException) as raised:
        world.session(session.id)
    failure = type(raised.value)
    assert issubclass(failure, BaseException) and not issubclass(failure, Exception)
    assert failure not in vars(halvane).values()

    calls = [
        lambda: world.environment(WORKSTATION),
        lambda: world.session(session.id),
        lambda: session.step([]),
        lambda: session.observe(),
    ]
    for call in calls:
        with pytest.raises(RuntimeError) as refused:
            call()
        assert str(refused.value) == POISONED
    assert session.id == "session-0"
    # Argument errors still come first: they are found before the lock is taken.
    with pytest.raises(TypeError):
        world.session(1)
    # Other worlds are not touched.
    assert other.environment(WORKSTATION).observe()["tick"] == 0


def test_failure_through_an_environment_poisons_its_world(world, session):
    fail_next_call(session)
    with pytest.raises(BaseException) as raised:
        session.observe()
    assert not isinstance(raised.value, Exception)
    with pytest.raises(RuntimeError):
        world.environment(WORKSTATION)


def test_hook_refuses_other_objects():
    library = ctypes.PyDLL(halvane.__file__)
    assert library.halvane_testing_fail_next_call(ctypes.py_object(object())) == -1


def test_results_are_plain_python_data(session):
    result = session.step([])
    assert json.loads(json.dumps(result)) == result
