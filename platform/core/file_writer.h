#pragma once

// Every file the program writes goes through here, so that no file of the
// user's or of the system's is lost or written through by mistake.

#include "platform/classes.h"

#include <string>
#include <string_view>

// A file that was not written. The message is the reason, in words for the
// user; the caller names the file.
class EFileWriteError : public Exception {
public:
    using Exception::Exception;
};

// Makes bytes the whole content of the file fileName names, taken byte for
// byte (a name need not be valid UTF-8).
//
// The file appears only once it is complete: the bytes go to a new file
// beside it, reach the disk, and that file is renamed over the old one. A
// failure leaves nothing behind and an older file as it was. A file that is
// replaced keeps its permissions, and its owner where the user may give it.
//
// A link is followed to the file it leads to, which is then replaced, the
// link staying as it is; but a link in a shared folder (sticky and writable
// by everyone, as /tmp) is followed only when it belongs to the user or to
// the folder's owner, as the kernel's own protection of such folders has it.
// Only a regular file is ever replaced: a folder, a named pipe, a socket or
// a device, named directly or through a link, is left as it is, never
// opened. Each refusal raises EFileWriteError with its reason.
void WriteWholeFile(const std::string& fileName, std::string_view bytes);
