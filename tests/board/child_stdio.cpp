#include "tests/board/child_stdio.h"

#include "tests/support/process.h"

#include <cstring>
#include <unistd.h>

ChildRun run_with_stdio(const std::string& input, InputEnd end,
                        const std::function<void(std::vector<int>&)>& body) {
    // The few numbers fit in the pipe: they are read once the child ends.
    int report[2];
    if (pipe(report) != 0) return {};
    process_result child = run_in_child(
        [&] {
            close(report[0]);
            std::vector<int> observations;
            body(observations);
            size_t size = observations.size() * sizeof(int);
            bool sent = write(report[1], observations.data(), size) == static_cast<ssize_t>(size);
            // Output the console did not write at once is lost here, as it
            // would be on the board's terminal: the child ends by _exit.
            return sent ? 0 : 2;
        },
        input, end == InputEnd::Open ? input_end::held_open : input_end::after_input);
    close(report[1]);
    ChildRun run;
    run.output = child.out;
    run.exit_status = child.exit_status;
    int value;
    while (read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        run.observations.push_back(value);
    close(report[0]);
    return run;
}
