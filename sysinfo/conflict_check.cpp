/*
 * Stamps the merged claims with the host name and time, and judges settings against a copy reread
 * after 1000 ms.
 */
#include "sysinfo/conflict_check.h"

#include "sysinfo/system_sources.h"
#include "sysinfo/system_tables.h"

#include <unistd.h>

namespace {

std::string MachineName()
{
    char name[256] = {};
    // The last byte stays zero, so a truncated name still ends.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return ReadableName(name);
}

} // namespace

TSystemClaims ReadSystemClaims()
{
    TSystemClaims claims = MergeClaims(ReadSystemSources());
    claims.Machine = MachineName();
    claims.SeenAt = std::chrono::system_clock::now();
    return claims;
}

TConflictCheck::TConflictCheck(TClock clock)
    : m_clock(std::move(clock))
{
}

// The reference points into the cache, which a later call may overwrite.
const TSystemClaims& TConflictCheck::Claims()
{
    const auto now = m_clock();
    // A clock that went backwards also forces a reread.
    if (!m_claims || now - m_readAt >= kTableLifetime || now < m_readAt) {
        m_claims = ReadSystemClaims();
        m_readAt = now;
    }
    return *m_claims;
}

TCardVerdict TConflictCheck::Judge(const TCardSettings& settings) { return JudgeCard(Claims(), settings); }
