#include "StopSignals.h"

#include "output/TemporaryFiles.h"

#include <csignal>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace tilvane::app {

namespace {

/// The stop signals this process does not ignore: one started with a signal ignored (nohup,
/// a background job of a script) keeps ignoring it.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&set, sig);
    }
    return set;
}

[[noreturn]] void waitForStop(sigset_t set) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    output::temporaryfiles::RemoveAllAndHold();
    // Every other thread blocks the signal, so raised here it reaches this thread alone.
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
    _exit(128 + sig); // not reached: the default action of these signals ends the process
}

} // namespace

void RemoveTemporaryFilesWhenStopped() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(waitForStop, set).detach();
}

} // namespace tilvane::app
