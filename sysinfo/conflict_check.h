#pragma once

// The conflict check against this computer: every table the program can
// read, merged into one list of claims, and the card's settings judged
// against it. The option windows' status bars, the settings sheet and the
// command line all ask TConflictCheck::Judge and word its answer with
// PortStatus, IrqStatus and SightStatus (sysinfo/card_verdict.h).

#include "sysinfo/card_verdict.h"
#include "sysinfo/system_claims.h"

#include <chrono>
#include <functional>
#include <optional>

// Reads every source now: /proc/ioports and /proc/interrupts, then the
// devices sysfs shows every user (PNP, PCI, serial and parallel ports).
TSystemClaims ReadSystemClaims();

// The claims are kept for a moment, so that a run of choices (arrow keys held
// in a list) reads and parses the tables once; after that they are read
// again, and a device that appeared meanwhile is seen.
class TConflictCheck {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kTableLifetime { 1000 };

    explicit TConflictCheck(TClock clock = &std::chrono::steady_clock::now);

    const TSystemClaims& Claims();
    // The card's settings against the claims: the verdict, the free settings
    // and what could not be seen.
    TCardVerdict Judge(const TCardSettings& settings);

private:
    TClock m_clock;
    std::optional<TSystemClaims> m_claims;
    std::chrono::steady_clock::time_point m_readAt {};
};
