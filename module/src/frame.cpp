#include "frame.hpp"

#include <fmt/format.h>

#include <cstddef>

namespace hv::module {

// ---- arguments ----

namespace {

std::string_view type_name(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

std::string counted(std::size_t count, std::string_view noun)
{
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

} // namespace

Arguments::Arguments(std::string_view method, std::initializer_list<Parameter> parameters, const py::args& args,
    const py::kwargs& kwargs)
    : m_values(parameters.size())
{
    // 1. Positional arguments fill the parameters in order.
    std::size_t required = 0;
    for (const auto& parameter : parameters)
        required += parameter.required ? 1 : 0;
    if (args.size() > parameters.size()) {
        if (parameters.size() == 0)
            throw py::type_error(fmt::format("{}() takes no arguments ({} given)", method, args.size()));
        throw py::type_error(fmt::format("{}() takes {} {} ({} given)", method,
            required == parameters.size() ? "exactly" : "at most", counted(parameters.size(), "argument"),
            args.size()));
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        m_values[i] = args[i];

    // 2. Keywords fill parameters by name; a name no parameter has, or one already
    //    filled by position, is refused.
    //    Keys are compared as Python text, so a key no UTF-8 can hold (a lone
    //    surrogate) or one with a NUL is simply unknown, and is named whole.
    for (auto [key, value] : kwargs) {
        std::size_t index = 0;
        for (const auto& parameter : parameters) {
            if (PyUnicode_Check(key.ptr()) && PyUnicode_CompareWithASCIIString(key.ptr(), parameter.name) == 0)
                break;
            ++index;
        }
        if (index == parameters.size()) {
            std::string method_name(method);
            PyErr_Format(PyExc_TypeError, "'%U' is an invalid keyword argument for %s()", key.ptr(),
                method_name.c_str());
            throw py::error_already_set();
        }
        if (m_values[index])
            throw py::type_error(fmt::format("argument for {}() given by name ('{}') and position ({})", method,
                parameters.begin()[index].name, index + 1));
        m_values[index] = value;
    }

    // 3. Every required parameter must have been given.
    std::size_t index = 0;
    for (const auto& parameter : parameters) {
        if (parameter.required && !m_values[index])
            throw py::type_error(fmt::format("{}() missing required argument '{}' (pos {})", method,
                parameter.name, index + 1));
        ++index;
    }
}

std::string text_argument(py::handle value, const char* name)
{
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(fmt::format("argument '{}': must be str, not {}", name, type_name(value)));
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!data)
        throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}

std::uint64_t u64_argument(py::handle value, const char* name)
{
    if (!PyIndex_Check(value.ptr()))
        throw py::type_error(
            fmt::format("argument '{}': '{}' object cannot be interpreted as an integer", name, type_name(value)));
    auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index)
        throw py::error_already_set();
    unsigned long long result = PyLong_AsUnsignedLongLong(index.ptr());
    if (result == static_cast<unsigned long long>(-1) && PyErr_Occurred())
        throw py::error_already_set();
    return result;
}

std::uint32_t u32_argument(py::handle value, const char* name)
{
    auto wide = u64_argument(value, name);
    if (wide > 0xffffffffu) {
        PyErr_Format(PyExc_OverflowError, "argument '%s': int too big to convert", name);
        throw py::error_already_set();
    }
    return static_cast<std::uint32_t>(wide);
}

const environment::Snapshot& snapshot_argument(py::handle value, const char* name)
{
    if (!py::isinstance<PySnapshot>(value))
        throw py::type_error(fmt::format("argument '{}': must be Snapshot, not {}", name, type_name(value)));
    return value.cast<const PySnapshot&>().snapshot;
}

std::string dump_json(py::handle value)
{
    auto dumps = py::module_::import("json").attr("dumps");
    return text_argument(dumps(value), "json.dumps");
}

// ---- results ----

py::object text_result(const std::string& text)
{
    auto decoded = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict"));
    if (!decoded)
        throw py::error_already_set();
    return decoded;
}

py::object load_json(const std::string& text)
{
    auto loads = py::module_::import("json").attr("loads");
    return loads(text_result(text));
}

// ---- errors ----

void raise_text(PyObject* type, std::string_view text)
{
    // The whole text, NULs included; bytes that are not UTF-8 show as escapes.
    auto decoded = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace"));
    if (!decoded)
        throw py::error_already_set();
    PyErr_SetObject(type, decoded.ptr());
    throw py::error_already_set();
}

void raise_error(const protocol::SimError& error)
{
    raise_text(PyExc_ValueError, fmt::format("{}: {}", error.code, error.message));
}

namespace {

// The internal-failure exception type; it lives as long as the process.
PyObject* internal_failure_type = nullptr;

} // namespace

void create_internal_failure()
{
    if (internal_failure_type)
        return;
    internal_failure_type = PyErr_NewException("halvane.InternalFailure", PyExc_BaseException, nullptr);
    if (!internal_failure_type)
        throw py::error_already_set();
}

PyObject* raise_current_exception()
{
    try {
        throw;
    } catch (py::error_already_set& error) {
        error.restore();
    } catch (const py::builtin_exception& error) {
        error.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& failure) {
        PyErr_SetString(internal_failure_type, failure.what());
    } catch (...) {
        PyErr_SetString(internal_failure_type, "unknown failure");
    }
    return nullptr;
}

// ---- methods ----

void add_method(py::handle cls, const char* name, const char* documentation, PyCFunction entry)
{
    // The definition lives as long as the class, which lives as long as the process.
    auto* definition = new PyMethodDef { name, entry, METH_VARARGS | METH_KEYWORDS, documentation };
    auto descriptor = py::reinterpret_steal<py::object>(
        PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), definition));
    if (!descriptor)
        throw py::error_already_set();
    if (PyObject_SetAttrString(cls.ptr(), name, descriptor.ptr()) != 0)
        throw py::error_already_set();
}

} // namespace hv::module

// For tests of a poisoned world, outside the module's Python surface: given a World or
// an Environment, makes the next call on its world fail as a broken invariant would,
// while the world's lock is held. 0 on success, -1 when the object is neither.
extern "C" __attribute__((visibility("default"))) int halvane_testing_fail_next_call(PyObject* object)
{
    namespace module = hv::module;
    auto handle = pybind11::handle(object);
    if (pybind11::isinstance<module::PyWorld>(handle)) {
        handle.cast<module::PyWorld&>().world->fail_next_hold();
        return 0;
    }
    if (pybind11::isinstance<module::PyEnvironment>(handle)) {
        handle.cast<module::PyEnvironment&>().world->fail_next_hold();
        return 0;
    }
    return -1;
}
