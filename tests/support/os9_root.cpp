#include "tests/support/os9_root.h"

#include "tests/support/process.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// In a forked child: the host working directory, the session's environment
// and the signals as a shell leaves them for a command.
void enter_session(const os9_session& session) {
    if (chdir(session.work.path().c_str()) != 0) _exit(126);
    clearenv();
    for (const std::string& variable : session.full_environment())
        putenv(strdup(variable.c_str()));
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void exec_os9run(const os9_session& session,
                              const std::vector<std::string>& arguments) {
    enter_session(session);
    std::vector<std::string> argv{OS9RUN_BIN};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    execv(OS9RUN_BIN, exec_pointers(argv).data());
    _exit(127);
}

} // namespace

const char* os9run_binary() {
    return OS9RUN_BIN;
}

os9_session::os9_session(std::string module_folder) : module_folder(std::move(module_folder)) {
    mkdir(root.file("CMDS").c_str(), 0755);
    if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    environment.push_back("HOME=" + work.path());
}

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

os9_result os9_session::run(const std::vector<std::string>& arguments, const std::string& input,
                            input_kind kind) const {
    std::string input_file = work.file(".stdin");
    if (kind == input_kind::file) work.write(".stdin", input);
    std::vector<std::string> argv{OS9RUN_BIN};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_result run = run_process(OS9RUN_BIN, argv, kind == input_kind::file ? "" : input, [&] {
        if (kind == input_kind::file) dup2(open(input_file.c_str(), O_RDONLY), 0);
        if (kind == input_kind::null_device) dup2(open("/dev/null", O_RDONLY), 0);
        enter_session(*this);
    });
    return {run.out, run.err, run.exit_status, run.signal};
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
    process_result run = run_process(spec);
    return {run.out, run.err, run.exit_status, run.signal};
}

bool pty_session::start(const os9_session& session, const std::vector<std::string>& arguments) {
    return terminal_run::start([&] { exec_os9run(session, arguments); });
}
