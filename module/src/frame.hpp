// The frame every method of the module shares: the Python objects, argument
// extraction with the interpreter's usual errors, records crossing the boundary as
// JSON text through Python's own `json` module, calls into a world under its lock,
// and the mapping of every failure to a Python exception.
//
// Each method converts its arguments before it takes the world's lock, holds the lock
// only around the call into the world, and converts the result after releasing it:
// no Python code ever runs while a world is locked.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/environment/snapshot.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/world/locked_world.hpp"

namespace hv::module {

namespace py = pybind11;

using SharedWorld = std::shared_ptr<world::LockedWorld>;

// Python `World`: a handle to the locked world.
struct PyWorld {
    SharedWorld world;
};

// Python `Environment`: an actor session's id and a second handle to its world.
struct PyEnvironment {
    std::string id;
    SharedWorld world;
};

// Python `Snapshot`: a whole environment saved by value, with no handle to any world.
struct PySnapshot {
    environment::Snapshot snapshot;
};

// The three classes, for the source of each group of methods to add its own.
struct Classes {
    py::class_<PyWorld>& world;
    py::class_<PyEnvironment>& environment;
    py::class_<PySnapshot>& snapshot;
};

// One source per group of methods defines them on the classes.
void define_sessions(Classes& classes);
void define_step(Classes& classes);
void define_history(Classes& classes);
void define_topology(Classes& classes);
void define_render(Classes& classes);

// The world a Python World (`self` of its methods) holds.
inline const SharedWorld& world_of(py::handle self) { return self.cast<const PyWorld&>().world; }

// ---- methods ----

// The documentation of a method or class: its text signature line and nothing else, in
// the form from which the interpreter derives `__text_signature__`.
#define HV_TEXT_SIGNATURE(line) line "\n--\n\n"

// What a method does, given its receiver (an instance of its class) and its arguments.
using MethodBody = py::object (*)(py::handle self, const py::args& args, const py::kwargs& kwargs);

// Sets the Python exception for the C++ exception being handled: a Python error as it
// stands, ValueError and TypeError as thrown, MemoryError for exhausted memory, and
// the internal-failure exception for a panic or any other C++ exception. Returns null.
PyObject* raise_current_exception();

// The function behind a method: a C function of the interpreter's calling convention
// that runs the body and turns whatever it throws into the Python exception.
template <MethodBody body>
PyObject* method_entry(PyObject* self, PyObject* args, PyObject* kwargs)
{
    try {
        auto positional = py::reinterpret_borrow<py::args>(args);
        auto keywords = kwargs ? py::reinterpret_borrow<py::kwargs>(kwargs) : py::kwargs();
        return body(self, positional, keywords).release().ptr();
    } catch (...) {
        return raise_current_exception();
    }
}

// Adds a method to a class as the interpreter's own method descriptor, documented by
// its text signature only (HV_TEXT_SIGNATURE), so `inspect.signature` reads it as it
// reads any built-in method's. `name` and `documentation` must be string literals.
void add_method(py::handle cls, const char* name, const char* documentation, PyCFunction entry);

template <MethodBody body, typename T>
void define_method(py::class_<T>& cls, const char* name, const char* documentation)
{
    add_method(cls, name, documentation, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&method_entry<body>)));
}

// ---- arguments ----

struct Parameter {
    const char* name;
    bool required;
};

// The arguments of one call by parameter, positional or by keyword; an absent optional
// one is a null handle. Refuses, as the interpreter words it, too many arguments, an
// unknown keyword, one given twice, or a missing required one (TypeError).
class Arguments {
public:
    Arguments(std::string_view method, std::initializer_list<Parameter> parameters, const py::args& args,
        const py::kwargs& kwargs);

    py::handle operator[](std::size_t index) const { return m_values[index]; }
    bool given(std::size_t index) const { return static_cast<bool>(m_values[index]); }

private:
    std::vector<py::handle> m_values;
};

// A text argument: a Python str, used unchanged (TypeError naming the parameter).
std::string text_argument(py::handle value, const char* name);
// An unsigned integer argument: TypeError naming the parameter for a non-integer,
// OverflowError for a negative one or one too large.
std::uint64_t u64_argument(py::handle value, const char* name);
std::uint32_t u32_argument(py::handle value, const char* name);
// A Snapshot argument, borrowed (TypeError naming the parameter for anything else).
const environment::Snapshot& snapshot_argument(py::handle value, const char* name);

// Raises `type` (ValueError, TypeError ...) with the text, kept whole: a NUL does not
// cut it short and bytes that are not UTF-8 show as backslash escapes.
[[noreturn]] void raise_text(PyObject* type, std::string_view text);

// The text `json.dumps` writes for a value (its exceptions propagate unchanged).
std::string dump_json(py::handle value);

// A record argument: dumped by Python's `json.dumps`, then read by the program's
// reader; a refusal is a ValueError with the reader's message and position.
template <typename T>
T record_argument(py::handle value)
{
    auto text = dump_json(value);
    auto read = json::from_text<T>(text);
    if (!read)
        raise_text(PyExc_ValueError, read.error().display());
    return std::move(*read);
}

// ---- results ----

// A UTF-8 text as a Python str.
py::object text_result(const std::string& text);

// Python's `json.loads` of a compact JSON text (its exceptions propagate unchanged).
py::object load_json(const std::string& text);

// A record result: written compactly by the program's writer and handed to
// `json.loads`; a writer failure is a ValueError without a position.
template <typename T>
py::object record_result(const T& record)
{
    std::string text;
    try {
        text = json::to_text(record);
    } catch (const json::Error& error) {
        raise_text(PyExc_ValueError, error.display());
    }
    return load_json(text);
}

// ---- errors ----

// A SimError as Python sees it: ValueError "code: message", never the reason.
[[noreturn]] void raise_error(const protocol::SimError& error);

// The value of a world operation's result, or its error raised.
template <typename T>
T take(protocol::Result<T> result)
{
    if (!result)
        raise_error(result.error());
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// What every call on a world that an internal failure made unusable raises.
inline constexpr const char* poisoned_text
    = "the simulation panicked during an earlier call and this world can no longer be used; build a new World, "
      "or restore one from an exported snapshot";

// Runs `operation` on the world record under the world's lock and returns what it
// returned once the lock is released. A poisoned world refuses with RuntimeError
// before anything runs; any C++ exception escaping the operation poisons the world
// and becomes the internal-failure exception.
template <typename Operation>
auto with_world(world::LockedWorld& locked, Operation&& operation)
{
    auto guard = locked.hold();
    if (!guard) {
        PyErr_SetString(PyExc_RuntimeError, poisoned_text);
        throw py::error_already_set();
    }
    try {
        return std::forward<Operation>(operation)(**guard);
    } catch (const Panic&) {
        throw;
    } catch (const std::exception& failure) {
        throw Panic(failure.what());
    }
}

// Runs an operation that replaces or reshapes the world's state under the world's
// lock; once it succeeded, drops the frame caches so the next frame is painted from
// nothing. A refusal is raised and leaves the caches as they were.
template <typename Operation>
void change_world(py::handle self, Operation&& operation)
{
    auto changed = with_world(*world_of(self), [&](world::World& world) -> protocol::Result<void> {
        auto done = std::forward<Operation>(operation)(world);
        if (!done)
            return done;
        world.clear_caches();
        return {};
    });
    take(std::move(changed));
}

// Makes the internal-failure exception type: a BaseException, not an Exception, that
// no module attribute names.
void create_internal_failure();

} // namespace hv::module
