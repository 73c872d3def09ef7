#pragma once

// What the print service said, read back from its library. Only code inside
// platform/ includes this.

#include <chrono>
#include <cstdint>
#include <string>

// Said of a service that refuses calls, or is not where it is looked for.
extern const char* const kServiceUnreachable;

// What the print service said to the last call made to it on this thread.
struct TServiceAnswer {
    // The library's status code; up to 0xFF are successes, with or without remarks.
    int Code { 0 };
    std::string Text;
    bool Failed() const { return Code > 0xFF; }
    bool NotAcceptingJobs() const { return Code == 0x506; }
    // The service could not be reached at all. The text is then only the
    // system's word for the failed connection, which tells a user nothing.
    bool Unreachable() const { return Code == 0x502; }
    std::string Reason() const
    {
        if (Unreachable())
            return kServiceUnreachable;
        return Text.empty() ? "The print service refused the job." : Text;
    }
};

// The print engine drops the results of its calls to the print service (its
// submission and its printer listing), so the service library's record of
// its last call is read back. Only when the engine has the library loaded
// already: then that call was the engine's, made on this thread just before.
TServiceAnswer LastServiceAnswer();

// The reason a queue's operator gave for refusing jobs (cupsreject -r), as
// the print service keeps it in the queue's state message. Empty when the
// operator gave none, or the service cannot be asked; like the answer above,
// only with the library loaded already. Asked as CheckPrintService asks.
std::string OperatorReason(const std::string& printer);

// How the print service took a question it answers at once when it runs.
enum TServiceReach : uint8_t {
    // It answered, whatever it said.
    srAnswers,
    // Nothing takes calls where it is looked for: not running, not there,
    // or no library to reach it with. Every call to it fails at once.
    srAbsent,
    // It took the call but did not answer within the limit: stopped, hung or
    // too busy. Every call to it waits out the library's long limits.
    srSilent,
};

struct TServiceCheck {
    TServiceReach Reach { srAbsent };
    // Where the library looks for the service: a socket's path, or a host
    // and port.
    std::string Server;
    std::string Reason() const;
};

// How long a question to the service may take, once to connect and once
// for the answer; a running service answers in milliseconds.
inline constexpr std::chrono::milliseconds kServiceAnswerLimit { 3000 };

// The service is asked on a connection of its own that gives up at the
// limit. Blocks the calling thread, which may be any thread.
TServiceCheck CheckPrintService();
