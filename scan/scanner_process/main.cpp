// tilvane-scanner: the scanning process of the Tilvane window. Every call into the scanner
// library is made here, never in the window: some of the library's backends stop their reader
// threads asynchronously and can hang inside themselves, which must never freeze the window.
// The window starts this program with its end of a socket pair as descriptor 3 and ends it
// when it stops answering.
#include "scan/scanner_process/ScannerService.h"

#include <fcntl.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>

namespace {
constexpr int kSocket = 3;
}

int main() {
    if (fcntl(kSocket, F_GETFD) < 0) {
        std::fputs("tilvane-scanner is started by the Tilvane window; it is not run by hand.\n",
                   stderr);
        return 2;
    }
    // Ends with the window, even when a backend holds this process inside one of its calls.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    tilvane::scan::ScannerService service(kSocket);
    return service.run();
}
