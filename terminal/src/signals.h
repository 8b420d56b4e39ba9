// Signals for the terminal layer. Handlers do little: they put the signal
// number on a self-pipe that the key source polls. Only crash signals, and
// the hook of those that end the run, act in the handler, with
// async-signal-safe calls.
#pragma once

// Makes the self-pipe and installs the handlers: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGTSTP, SIGCONT and SIGWINCH are recorded, those that end the
// run (SigEndsRun) after calling runEnding; SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE and SIGILL call crashRestore and then take their default course;
// SIGPIPE is ignored. Both hooks run inside a handler, so must be
// async-signal-safe. Returns 0, or -1 on failure.
int SigStart(void (*crashRestore)(), void (*runEnding)());

// The descriptor to poll for recorded signals; -1 before SigStart.
int SigPollFd();

// Whether signal number ends the run: SIGINT, SIGTERM, SIGHUP, SIGQUIT.
bool SigEndsRun(int number);

// The next recorded signal number, or 0 when none is waiting. One that ends
// the run comes before the others, which come in the order they arrived;
// a signal recorded again before it is taken counts once. Never blocks.
int SigTake();

// The recorded signal that ends the run, left waiting for SigTake; 0 when
// none has come. Empties the self-pipe. Never blocks.
int SigEnding();

// Whether a signal has been recorded and not yet taken: a flag the
// handlers set, so asking costs no system call.
bool SigPending();

// Ends the process by signal number: its default action put back and the
// signal raised again, so that the parent sees death by that signal.
// Returns only if the signal does not end the process.
void SigDieBy(int number);

// Stops the process as SIGTSTP by default would, and returns once it has
// been continued; the handler is back in place then.
void SigStopSelf();

// Runs action with SIGTTOU ignored, then puts its disposition back: from
// the background, changing the terminal's settings would stop the process.
void SigIgnoringTtou(void (*action)());
