// Settings: shows how to set the option jumpers and the base-address switches
// of the DPX-508 digital I/O card.
//
// Printing the switch settings and the conflict check are done here, without
// the toolkit, so that they start as fast as any small command. The window
// and the settings sheet need the toolkit: for them this process becomes the
// window program, which stands beside this one in the build and in the
// package's libexec folder, with the same arguments.

#include "cli/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kWindowProgram = "dpx508-settings-window";

std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string self(path, std::size_t(length));
    return self.substr(0, self.rfind('/'));
}

// Returns, with the status given, only when the window program cannot be
// started.
int BecomeWindowProgram(char** argv, int failure)
{
    const std::string folder = OwnFolder();
    int error = ENOENT;
    for (const std::string& path :
        { folder + "/" + kWindowProgram, folder + "/../libexec/dpx508-settings/" + kWindowProgram }) {
        execv(path.c_str(), argv);
        if (errno != ENOENT)
            error = errno;
    }
    Complain(argv[0] ? argv[0] : "dpx508-settings",
        std::string("cannot start ") + kWindowProgram + ": " + std::strerror(error));
    return failure;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc <= 1)
        return BecomeWindowProgram(argv, EXIT_FAILURE);
    return RunCommandLine(argc, argv,
        [argv](const TCommandLine&, const std::string&) { return BecomeWindowProgram(argv, kExitNotSaved); });
}
