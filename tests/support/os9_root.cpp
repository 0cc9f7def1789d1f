/*
 * Sets up scratch folders and an environment for os9run and starts it in them. A session's spec
 * and exec_os9run build the same arguments, directory and environment, so a run on pipes and a run
 * on a terminal differ in their streams and not in their surroundings. run_os9run goes round the
 * session and takes all of these from its caller.
 */
#include "tests/support/os9_root.h"

#include "tests/support/process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// On the terminal's side (signals already as a shell leaves them): the
// host working directory and the session's environment.
[[noreturn]] void exec_os9run(const os9_session& session,
                              const std::vector<std::string>& arguments) {
    if (chdir(session.work.path().c_str()) != 0) _exit(126);
    std::vector<std::string> argv{OS9RUN_BIN};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = session.full_environment();
    // The pointer vectors are temporaries that live until the call is over, but the strings they
    // point into must be named locals.
    execve(OS9RUN_BIN, exec_pointers(argv).data(), exec_pointers(environment).data());
    _exit(127);
}

} // namespace

const char* os9run_binary() {
    return OS9RUN_BIN;
}

// The environment is built from nothing: PATH if it is set, and HOME in the scratch directory, so
// no other variable of the test process reaches os9run.
os9_session::os9_session(std::string module_folder) : module_folder(std::move(module_folder)) {
    mkdir(root.file("CMDS").c_str(), 0755);
    if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    environment.push_back("HOME=" + work.path());
}

// OSNINEDIR is added to a copy on each call, so a test may change or replace environment without
// losing the root.
std::vector<std::string> os9_session::full_environment() const {
    std::vector<std::string> result = environment;
    result.push_back("OSNINEDIR=" + root.path());
    return result;
}

void os9_session::install(const std::string& module, const std::string& as) const {
    std::ifstream stream(module_folder + "/" + module, std::ios::binary);
    if (!stream) throw std::runtime_error("no assembled module " + module);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    root.write("CMDS/" + (as.empty() ? module : as), bytes.str());
}

process_spec os9_session::spec(const std::vector<std::string>& arguments) const {
    process_spec spec;
    spec.path = OS9RUN_BIN;
    spec.argv = {OS9RUN_BIN};
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.environment = full_environment();
    spec.directory = work.path();
    return spec;
}

os9_result os9_session::run(const std::vector<std::string>& arguments, const std::string& input,
                            input_kind kind) const {
    // The local variable hides the method of the same name, hence this->.
    process_spec spec = this->spec(arguments);
    // A file input is left as .stdin in the working directory, where the program can see it too.
    // For the null device the input text is ignored.
    if (kind == input_kind::file) {
        work.write(".stdin", input);
        spec.input_file = work.file(".stdin");
    } else if (kind == input_kind::null_device) {
        spec.input_file = "/dev/null";
    } else {
        spec.input = input;
    }
    return run_process(spec);
}

os9_result run_os9run(const std::string& directory, const std::vector<std::string>& environment,
                      const std::vector<std::string>& arguments,
                      const std::function<void()>& prepare) {
    process_spec spec;
    spec.path = OS9RUN_BIN;
    spec.argv = {OS9RUN_BIN};
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.environment = environment;
    spec.directory = directory;
    spec.prepare = prepare;
    return run_process(spec);
}

bool pty_session::start(const os9_session& session, const std::vector<std::string>& arguments) {
    // exec_os9run does not return, so control never comes back out of the lambda.
    return terminal_run::start([&] { exec_os9run(session, arguments); });
}
