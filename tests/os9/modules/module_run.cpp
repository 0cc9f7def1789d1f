/*
 * Runs os9run for tests in two ways: once through with captured output, or on a pseudo-terminal
 * that a test types into. A session holds the root, whose CMDS receives the modules, and the work
 * directory; both ways pass through enter_session, so the child meets the same directory,
 * environment and signals. On a terminal, start forks the child, type and expect drive it while
 * its output gathers in screen, and finish reaps it. The exit_status and signal that finish
 * records also tell the destructor whether a child is left to kill.
 */
#include "tests/os9/modules/module_run.h"

#include "tests/support/process.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

namespace {

// The monotonic clock keeps the deadlines of expect and finish right when the system time is set;
// 5 s and 250000000 ns give 5250.
long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The pointers borrow the strings' storage, so the vector passed in must outlive the result; execv
// needs the null at the end.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const std::string& s : strings)
        result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

// In a forked child: the host working directory, the session's environment
// and the signals as a shell leaves them for a command.
void enter_session(const os9_session& session) {
    if (chdir(session.work.path().c_str()) != 0) _exit(126);
    // Nothing of the test's own environment passes except what the session copied. putenv keeps
    // the pointer it is given, hence strdup: the vector's strings die after the loop.
    clearenv();
    for (const std::string& variable : session.full_environment())
        putenv(strdup(variable.c_str()));
    // Ignored signals and the signal mask survive exec, so both are reset here.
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
    // execv returns only on failure; _exit then leaves without running the exit handlers copied
    // from the test process.
    execv(OS9RUN_BIN, pointers(argv).data());
    _exit(127);
}

} // namespace

os9_session::os9_session() {
    mkdir(root.file("CMDS").c_str(), 0755);
    if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    environment.push_back("HOME=" + work.path());
}

std::vector<std::string> os9_session::full_environment() const {
    std::vector<std::string> result = environment;
    // Added last, so it wins over an OSNINEDIR in environment when enter_session puts the
    // variables one by one.
    result.push_back("OSNINEDIR=" + root.path());
    return result;
}

void os9_session::install(const std::string& module, const std::string& as) const {
    std::ifstream stream(std::string(MODULES_DIR) + "/" + module, std::ios::binary);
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
        // Done before enter_session changes the directory, so the path resolves as it did in the
        // parent.
        if (kind == input_kind::file) dup2(open(input_file.c_str(), O_RDONLY), 0);
        enter_session(*this);
    });
    return {run.out, run.err, run.exit_status, run.signal};
}

// Compared field by field, as a memcmp of the whole struct could trip over padding bytes.
bool same_attributes(const termios& x, const termios& y) {
    return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
           x.c_lflag == y.c_lflag && memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0 &&
           cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

bool pty_session::start(const os9_session& session, const std::vector<std::string>& arguments) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    // A terminal as a user's shell leaves it: line editing, signals, echo.
    tcgetattr(slave, &before);
    before.c_lflag |= ICANON | ISIG | ECHO | ECHOE | ECHOCTL | IEXTEN;
    before.c_iflag |= ICRNL;
    before.c_oflag |= OPOST | ONLCR;
    tcsetattr(slave, TCSANOW, &before);
    // Read back because tcsetattr succeeds even if it applied just some of the changes;
    // attributes_restored compares with what the terminal really holds.
    tcgetattr(slave, &before);
    fflush(nullptr);
    child = fork();
    if (child == 0) {
        close(master);
        // The child gets a session of its own with this as its controlling terminal, so a typed
        // Ctrl-C signals the child and not the test.
        login_tty(dup(slave));
        exec_os9run(session, arguments);
    }
    return child > 0;
}

pty_session::~pty_session() {
    // After finish one of the two fields is set, even on a timeout, so a reaped child is not
    // killed again.
    if (child > 0 && exit_status < 0 && signal == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

void pty_session::type(const std::string& keys, int pause_ms) const {
    for (char key : keys) {
        if (::write(master, &key, 1) != 1) return;
        if (pause_ms > 0) usleep(static_cast<useconds_t>(pause_ms) * 1000);
    }
}

// Searches all of screen, so text that came before the call counts too; clear screen first to wait
// for a new occurrence. Text split over two reads is still found.
bool pty_session::expect(const std::string& text, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    while (screen.find(text) == std::string::npos) {
        long left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd fd{master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return screen.find(text) != std::string::npos;
        screen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// What the program wrote just before it ended may still wait on the master:
// the slave stays open here, so there is no end to read, only a pause.
void pty_session::drain() {
    char buffer[4096];
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, 50) > 0) {
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        screen.append(buffer, static_cast<size_t>(n));
    }
}

bool pty_session::finish(int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    int status = 0;
    while (true) {
        // Keep the master drained so that the program never blocks writing.
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0) {
            char buffer[4096];
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) screen.append(buffer, static_cast<size_t>(n));
        }
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            drain();
            break;
        }
        if (now_ms() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            // Marks the child as reaped for the destructor; exit_status stays as it was.
            signal = SIGKILL;
            return false;
        }
    }
    if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal = WTERMSIG(status);
    return true;
}

termios pty_session::attributes() const {
    termios now{};
    tcgetattr(slave, &now);
    return now;
}

bool pty_session::attributes_restored() const {
    return same_attributes(before, attributes());
}
