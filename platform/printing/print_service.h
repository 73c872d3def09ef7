#pragma once

// What the print service said, read back from its library. Only code inside
// platform/ includes this.

#include <string>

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
            return "The print service is not running or cannot be reached.";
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
// only with the library loaded already.
std::string OperatorReason(const std::string& printer);
