#pragma once
// Plays a robot script against one procedure through the script driver and keeps the
// transcript: the windows opened and closed, each step played, each message box with
// the answer given, what `show` lines asked to see, and what the procedure returned.
#include <functional>
#include <optional>
#include <string>

#include "host/robot/script.hpp"

namespace klv::robot {

struct RunResult {
  bool ok = false;
  // The script could not be played at all (a global that does not exist, a value of the
  // wrong kind): nothing was run.
  bool script_error = false;
  std::string transcript;  // one line each, ending with a line break
  std::string error;       // why the run failed; empty when it succeeded
};

// The procedure to run; answers what it returned, as text, or nothing.
using ProcedureCall = std::function<std::optional<std::string>()>;

// Runs the procedure on this thread under a script driver playing the script. `set`
// lines before the first other action are done before the procedure starts; later ones
// when the script reaches them. The run fails on a script driver error (an unexpected
// window or message box, a control that does not exist, a window left waiting for input
// the script did not give, a progress window that never ends), a failed expectation,
// steps left unplayed when the procedure returns, or an exception from the procedure.
RunResult run_script(const Script& script, const ProcedureCall& procedure);

}  // namespace klv::robot
