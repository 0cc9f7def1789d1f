// The harness itself: an assembled module runs through os9run from the
// temporary root, with its parameters, on a pipe and on a pseudo-terminal.
#include <gtest/gtest.h>

#include "tests/support/os9_root.h"

namespace {

TEST(ModuleHarness, ParametersReachTheModuleAndComeBack) {
    os9_session session{MODULES_DIR};
    session.install("params");
    os9_result result = session.run({"params", "one", "two"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, "one two\n") << "I$WritLn ends a line on a host pipe with LF";
}

TEST(ModuleHarness, RunsOnAPseudoTerminalAndRestoresIt) {
    os9_session session{MODULES_DIR};
    session.install("params");
    pty_session terminal;
    if (!terminal.start(session, {"params", "on", "a", "terminal"})) GTEST_SKIP() << "no pty";
    EXPECT_TRUE(terminal.expect("on a terminal"));
    ASSERT_TRUE(terminal.finish());
    EXPECT_EQ(terminal.exit_status, 0);
    EXPECT_TRUE(terminal.attributes_restored());
}

} // namespace
