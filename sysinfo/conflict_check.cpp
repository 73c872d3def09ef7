#include "sysinfo/conflict_check.h"

#include "sysinfo/system_files.h"
#include "sysinfo/system_tables.h"

#include <unistd.h>

namespace {

TSourceState StateOf(TFileState state)
{
    switch (state) {
    case TFileState::Read:
        return TSourceState::Seen;
    case TFileState::Denied:
        return TSourceState::NeedsRoot;
    case TFileState::Unreadable:
        break;
    }
    return TSourceState::Unreadable;
}

// One of the kernel's tables, or what stands for it when it cannot be read.
template <typename Parse>
TSourceClaims ReadTable(const char* name, const char* path, Parse parse)
{
    const TSystemFile file = ReadSystemFile(name);
    if (file.State != TFileState::Read)
        return { { path, StateOf(file.State), false }, {}, {} };
    return parse(file.Text, file.Cut);
}

std::string MachineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return ReadableName(name);
}

} // namespace

TSystemClaims ReadSystemClaims()
{
    std::vector<TSourceClaims> sources;
    sources.push_back(ReadTable("ioports", kIoPortsPath, &IoPortsClaims));
    sources.push_back(ReadTable("interrupts", kInterruptsPath, &InterruptsClaims));
    TSystemClaims claims = MergeClaims(sources);
    claims.Machine = MachineName();
    claims.SeenAt = std::chrono::system_clock::now();
    return claims;
}

TConflictCheck::TConflictCheck(TClock clock)
    : m_clock(std::move(clock))
{
}

const TSystemClaims& TConflictCheck::Claims()
{
    const auto now = m_clock();
    if (!m_claims || now - m_readAt >= kTableLifetime || now < m_readAt) {
        m_claims = ReadSystemClaims();
        m_readAt = now;
    }
    return *m_claims;
}

TCardVerdict TConflictCheck::Judge(const TCardSettings& settings) { return JudgeCard(Claims(), settings); }
