/*
 * Turns a termination signal into an orderly stop: the handler only stores the signal number, and
 * stop_interrupted later throws from ordinary code, where building strings and unwinding are
 * allowed.
 */
#include "records/interruption.hpp"

#include "records/stop.hpp"

#include <string>

namespace tarnix {

volatile std::sig_atomic_t interruption_signal = 0;

namespace {

extern "C" void note_signal(int signo) {
    if (interruption_signal != 0) {
        // the second signal: the default action, at once
        std::signal(signo, SIG_DFL);
        // The signal is blocked while its handler runs, so it stays pending and ends the process
        // when the handler returns.
        std::raise(signo);
        return;
    }
    interruption_signal = signo;
}

} // namespace

void catch_interruptions() {
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Each handled signal also holds back the other two, so the handler's test and store of the
    // note cannot be interleaved.
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

const char* signal_name(int signo) {
    switch (signo) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

void stop_interrupted(int KPER, int N, int moves_done) {
    const int signo = interruption_signal;
    std::string where =
        "pumping period " + std::to_string(KPER) + ", time step " + std::to_string(N) + ", ";
    where += moves_done > 0 ? "after move " + std::to_string(moves_done)
                            : std::string("before its first move");
    throw Stop(Status::Interrupted,
               std::string("interrupted by ") + signal_name(signo) + " in " + where,
               /*to_listing=*/true, signo);
}

} // namespace tarnix
