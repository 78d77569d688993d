// The debugger records that the code editor, the kernel, a machine's debug sessions
// and the program debugger exchange: why a program stands (Stopped), what it looks
// like there (State, Frame, Scope, Variable), which breakpoints and exception stops the
// user asked for, and the requests and replies between the kernel and a computer.
// Each record has one JSON form, used for text, value trees and fingerprints.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/json/forward.hpp"

namespace hv::script_host::records {

// Why a program under the debugger stands still, or that it has ended. Written
// internally tagged under "reason"; the variant order is also the numbering of the
// stop reasons the engines report.
struct Stopped {
    struct Entry { };
    struct Breakpoint {
        std::string path;
        std::uint32_t line = 0;
    };
    struct Step { };
    struct Pause { };
    struct Exception {
        std::string text;
    };
    struct Exited {
        std::int32_t code = 0;
    };
    std::variant<Entry, Breakpoint, Step, Pause, Exception, Exited> reason;
};
HV_JSON_DECLARE_VARIANT(Stopped::Entry);
HV_JSON_DECLARE_VARIANT(Stopped::Breakpoint);
HV_JSON_DECLARE_VARIANT(Stopped::Step);
HV_JSON_DECLARE_VARIANT(Stopped::Pause);
HV_JSON_DECLARE_VARIANT(Stopped::Exception);
HV_JSON_DECLARE_VARIANT(Stopped::Exited);
HV_JSON_DECLARE(Stopped);

// The display text of a stop: "Paused on breakpoint", "Exited with code -1", ...
std::string label(const Stopped& stopped);

struct Scope {
    std::string name;
    std::uint64_t reference = 0; // lists the scope's variables; 0 for none
    bool expensive = false;
};
HV_JSON_DECLARE(Scope);

struct Variable {
    std::string name;
    std::string value;
    std::string kind;            // type text; left out of JSON when empty
    std::uint64_t reference = 0; // lists the children; left out of JSON when 0
};
HV_JSON_DECLARE(Variable);

struct Frame {
    std::uint64_t id = 0;
    std::string name;
    std::string path;
    std::uint32_t line = 0;
    std::vector<Scope> scopes; // left out of JSON when empty
};
HV_JSON_DECLARE(Frame);

struct State {
    Stopped stopped;
    std::vector<Frame> frames;
    std::vector<Scope> scopes; // a copy of the first frame's
    std::string output;        // for the debug console
};
HV_JSON_DECLARE(State);

struct ExceptionFilters {
    bool uncaught = false;
    bool raised = false;
};
HV_JSON_DECLARE(ExceptionFilters);

// One breakpoint as handed to the debugger.
struct SourceBreakpoint {
    std::string path;
    std::uint32_t line = 0;
    std::optional<std::string> condition; // left out of JSON when absent
    bool enabled = true;
};
HV_JSON_DECLARE(SourceBreakpoint);

// Variable lists in order (an array of arrays), and variables by reference (an object
// keyed by the reference numbers as decimal text, in numeric order).
using VariableLists = std::vector<std::vector<Variable>>;
using VariablesByReference = std::map<std::uint64_t, std::vector<Variable>>;

// ---- requests and replies between the kernel and a computer ----------------------------

enum class StepKind : std::uint8_t { Continue, Over, Into, Out };

struct Request {
    struct Launch {
        std::string kind; // the adapter kind
        std::string program;
        std::string cwd;
        std::vector<std::string> args;
        bool stop_on_entry = false;
        std::vector<SourceBreakpoint> breakpoints;
        ExceptionFilters exceptions;
        friend bool operator==(const Launch&, const Launch&) = default;
    };
    struct Breakpoints {
        std::uint64_t session = 0;
        std::string path;
        std::vector<SourceBreakpoint> points;
        friend bool operator==(const Breakpoints&, const Breakpoints&) = default;
    };
    struct Exceptions {
        std::uint64_t session = 0;
        ExceptionFilters filters;
        friend bool operator==(const Exceptions&, const Exceptions&) = default;
    };
    struct Resume {
        std::uint64_t session = 0;
        StepKind step = StepKind::Continue;
        friend bool operator==(const Resume&, const Resume&) = default;
    };
    struct Pause {
        std::uint64_t session = 0;
        friend bool operator==(const Pause&, const Pause&) = default;
    };
    struct Variables {
        std::uint64_t session = 0;
        std::uint64_t reference = 0;
        friend bool operator==(const Variables&, const Variables&) = default;
    };
    struct Evaluate {
        std::uint64_t session = 0;
        std::uint64_t frame = 0;
        std::string expression;
        std::string context;
        friend bool operator==(const Evaluate&, const Evaluate&) = default;
    };
    struct Terminate {
        std::uint64_t session = 0;
        friend bool operator==(const Terminate&, const Terminate&) = default;
    };
    std::variant<Launch, Breakpoints, Exceptions, Resume, Pause, Variables, Evaluate, Terminate> request;

    friend bool operator==(const Request&, const Request&) = default;
};

struct Reply {
    struct Launched {
        State state;
        std::uint64_t session = 0;
        friend bool operator==(const Launched&, const Launched&) = default;
    };
    struct StateChanged {
        State state;
        friend bool operator==(const StateChanged&, const StateChanged&) = default;
    };
    struct Verified {
        std::vector<bool> verified; // one per requested breakpoint, in request order
        friend bool operator==(const Verified&, const Verified&) = default;
    };
    struct Variables {
        std::vector<Variable> variables;
        friend bool operator==(const Variables&, const Variables&) = default;
    };
    struct Evaluated {
        Variable variable;
        friend bool operator==(const Evaluated&, const Evaluated&) = default;
    };
    struct Terminated {
        friend bool operator==(const Terminated&, const Terminated&) = default;
    };
    std::variant<Launched, StateChanged, Verified, Variables, Evaluated, Terminated> reply;

    friend bool operator==(const Reply&, const Reply&) = default;
};

// ---- fingerprints ----------------------------------------------------------------

// Writes the record's compact JSON text into the digest, byte for byte. Cannot fail.
void write_fingerprint(Digest& digest, const State& record);
void write_fingerprint(Digest& digest, const Frame& record);
void write_fingerprint(Digest& digest, const Scope& record);
void write_fingerprint(Digest& digest, const Variable& record);
void write_fingerprint(Digest& digest, const ExceptionFilters& record);
void write_fingerprint(Digest& digest, const SourceBreakpoint& record);
void write_fingerprint(Digest& digest, const Stopped& record);

} // namespace hv::script_host::records
