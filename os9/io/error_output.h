// Whether any process of the run has written on its path 2 (standard
// error): a command that ended with an error and wrote nothing there has
// not told the user, so the runner says what the code means.
#pragma once

void note_error_output();
bool error_output_seen();
void forget_error_output();
