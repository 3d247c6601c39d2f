#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP end the program as they would end any, but not before the
// run's staging folder (OutputStaging), the temporary files of embedded media being written and
// the private temporary folders of the run are removed: no thread of the program receives them,
// one of its own waits for them. A signal the program was started with ignored stays ignored
// (nohup, background jobs).
//
// SIGXFSZ is ignored: past a file-size limit (ulimit -f) a write then fails with its reason, "File
// too large", and the run ends as on any failure to write, instead of being killed without a word.

// Call in main before any other thread starts: the threads inherit the blocked signals.
void HandleStopSignals();
