// A temporary OS-9 root for running the real os9run as a user runs it: a
// root whose CMDS holds the modules a test installs, a temporary host
// working directory (the initial data directory), standard input from a
// pipe, a file or a pseudo-terminal.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_directory.h"

using os9_result = process_result;

// Standard input: a pipe, a file, or the null device (a character device
// at its end, read only).
enum class input_kind { pipe, file, null_device };

class os9_session {
public:
    scratch_directory root; // OSNINEDIR: CMDS/ holds the installed modules
    scratch_directory work; // the host working directory of the run
    // The environment of the run; OSNINEDIR is set to the root.
    std::vector<std::string> environment;

    // Modules are installed from module_folder (a folder of module files).
    explicit os9_session(std::string module_folder = "");
    // Copies the module file NAME of the module folder into CMDS under the
    // given name (default: the same name).
    void install(const std::string& module, const std::string& as = "") const;
    // os9run with the arguments (the command first) and the input on
    // standard input; killed if it runs longer than a minute.
    os9_result run(const std::vector<std::string>& arguments, const std::string& input = "",
                   input_kind kind = input_kind::pipe) const;
    std::vector<std::string> full_environment() const;
    // os9run with the arguments (the command first) from the working
    // directory, with the session's environment, as run does; for a
    // running_process or a spec of the test's own.
    process_spec spec(const std::vector<std::string>& arguments) const;

private:
    std::string module_folder;
};

// The os9run of the build.
const char* os9run_binary();
// os9run with the arguments (the command first) from the host directory
// given, with exactly the environment given, standard input at its end;
// prepare runs in the child just before os9run starts.
os9_result run_os9run(const std::string& directory, const std::vector<std::string>& environment,
                      const std::vector<std::string>& arguments,
                      const std::function<void()>& prepare = {});

// os9run on the slave side of a pseudo-terminal, as its controlling
// terminal (see tests/support/pty_session.h).
class pty_session : public terminal_run {
public:
    using terminal_run::start;
    // False when no pseudo-terminal can be had (the test then skips).
    bool start(const os9_session& session, const std::vector<std::string>& arguments);
};
