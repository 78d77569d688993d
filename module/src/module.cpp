// The Python module `halvane`: the module object, its version attributes and the
// classes World, Environment and Snapshot. The methods of each class are defined by
// one source per group (sessions.cpp, step.cpp, ...) through the Classes table.
#include <pybind11/pybind11.h>

#include <cstring>
#include <string>
#include <string_view>

#include "frame.hpp"

namespace {

namespace py = pybind11;
using namespace hv::module;

constexpr std::string_view engine_version = "0.2.0";

// Python spells pre-releases without the separator: 0.3.0-alpha.2 becomes 0.3.0a2.
std::string python_version(std::string_view version)
{
    static constexpr std::string_view alpha = "-alpha.";
    std::string out;
    while (true) {
        auto at = version.find(alpha);
        out.append(version.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        out.push_back('a');
        version.remove_prefix(at + alpha.size());
    }
}

// Environment and Snapshot objects are only ever made by the module's methods.
PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*)
{
    const char* name = std::strrchr(type->tp_name, '.');
    PyErr_Format(PyExc_TypeError, "No constructor defined for %s", name ? name + 1 : type->tp_name);
    return nullptr;
}

template <typename T>
void forbid_construction(py::class_<T>& cls)
{
    reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_new = no_constructor;
}

// The module's definition, and the module made from it: one per process.
py::module_::module_def definition;
PyObject* made = nullptr;

bool in_main_interpreter() { return PyInterpreterState_Get() == PyInterpreterState_Main(); }

void define_module(py::module_& module);

// Instances of the module's classes take no weak references.
template <typename T>
void refuse_weak_references(py::class_<T>& cls)
{
    reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_weaklistoffset = 0;
}

} // namespace

// The module is made once, in the main interpreter; a later import there gets the same
// object, and an import from any other interpreter fails with ImportError.
extern "C" PYBIND11_EXPORT PyObject* PyInit_halvane()
{
    if (!in_main_interpreter()) {
        PyErr_SetString(PyExc_ImportError, "halvane can only be imported in the main interpreter");
        return nullptr;
    }
    if (made)
        return Py_NewRef(made);
    PYBIND11_CHECK_PYTHON_VERSION
    PYBIND11_ENSURE_INTERNALS_READY
    auto module = py::module_::create_extension_module("halvane", nullptr, &definition);
    try {
        define_module(module);
        // Declared without per-interpreter state (size 0, not -1), the import system
        // keeps no copy of the module's dictionary to hand to later imports without
        // calling PyInit_halvane: in another interpreter such a copy's classes would
        // wait forever for their machinery's lock. So every import comes here.
        definition.m_size = 0;
        made = Py_NewRef(module.ptr());
        return module.ptr();
    }
    PYBIND11_CATCH_INIT_EXCEPTIONS
}

namespace {

void define_module(py::module_& module)
{
    module.doc() = "";
    module.attr("__version__") = python_version(engine_version);
    module.attr("engine_version") = std::string(engine_version);

    create_internal_failure();

    py::class_<PyWorld> world(module, "World", py::is_final(), HV_TEXT_SIGNATURE("World(definition, seed=0)"));
    py::class_<PyEnvironment> environment(module, "Environment", py::is_final(), "");
    py::class_<PySnapshot> snapshot(module, "Snapshot", py::is_final(), "");
    forbid_construction(environment);
    forbid_construction(snapshot);
    refuse_weak_references(world);
    refuse_weak_references(environment);
    refuse_weak_references(snapshot);

    Classes classes { world, environment, snapshot };
    define_sessions(classes);
    define_step(classes);
    define_history(classes);
    define_topology(classes);
    define_render(classes);
}

} // namespace
