/*
 * Turns the text of the two kernel tables into claims, line by line. Each table has a parser that
 * keeps what the rows say and notes whether the text reached past the part that matters; a thin
 * wrapper then weighs that note against the caller's cut flag to fill the source's sight. Rows
 * that do not fit the expected form are skipped, not reported. Names pass through ReadableName
 * before they are stored, while the parsers' own tests for special names look at the raw text.
 */
#include "sysinfo/system_tables.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

namespace {

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Calls f for each line of text, without its line end.
template <typename F>
void ForEachLine(std::string_view text, F&& f)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        f(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

template <typename T>
std::optional<T> ParseNumber(std::string_view s, int base)
{
    // The whole of s must be the number: blanks, a "0x" prefix, trailing characters and values too
    // large for T all give nullopt.
    T value {};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

// Only the front is trimmed: trimming the end as well would walk a line's
// trailing blanks again for every word.
std::string_view NextWord(std::string_view& rest)
{
    // Takes the word off the front of rest, so repeated calls walk the line. At its end both the
    // word and rest are empty.
    const auto start = rest.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = std::min(rest.find_first_of(" \t\r"), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool AllDigits(std::string_view s)
{
    // False for an empty string, which ends the loop over the processors' counts when a row has
    // nothing after them.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length of the valid UTF-8 sequence at the front of s, or 0.
std::size_t Utf8Length(std::string_view s)
{
    // s must not be empty, as the lead byte is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Bounds of the second byte. They are narrower after four leads: E0 and F0 would otherwise
    // allow overlong forms, ED surrogates, and F4 code points above U+10FFFF. For example, ED A0
    // 80 is refused because A0 is above 9F.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (s.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// The users of one legacy line, each name kept once in the order first seen.
// Whether a name is new is found through an open-addressed index of their
// hashes: no search through the names, and no allocation per name, as a line
// may list hundreds of thousands.
class TUserList {
public:
    // names must start empty, since names already there would not be in the index, and must
    // outlive this object, which keeps a reference to it.
    explicit TUserList(std::vector<std::string>& names)
        : m_names(names)
    {
    }

    void Add(std::string name)
    {
        // Keeps the index at most half full, so the probe below always meets an empty slot and
        // ends. With 16 slots, eight names fit; the ninth gives 18 > 16 and doubles them to 32.
        if ((m_names.size() + 1) * 2 > m_slots.size())
            Grow();
        const std::size_t hash = std::hash<std::string> {}(name);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            TSlot& slot = m_slots[i];
            if (slot.Index == 0) {
                m_names.push_back(std::move(name));
                slot = { hash, m_names.size() };
                return;
            }
            // The stored hash spares most string comparisons; the names still decide, as two
            // different ones can share a hash.
            if (slot.Hash == hash && m_names[slot.Index - 1] == name)
                return;
        }
    }

private:
    struct TSlot {
        std::size_t Hash { 0 };
        // One more than the name's index; 0 marks an empty slot.
        std::size_t Index { 0 };
    };

    void Grow()
    {
        // The size stays a power of two, which hash & mask relies on. Moving a slot needs no look
        // at the names: the hash is stored and the entries are already distinct.
        std::vector<TSlot> slots(std::max<std::size_t>(16, m_slots.size() * 2));
        const std::size_t mask = slots.size() - 1;
        for (const TSlot& slot : m_slots) {
            if (slot.Index == 0)
                continue;
            std::size_t i = slot.Hash & mask;
            while (slots[i].Index != 0)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
        m_slots = std::move(slots);
    }

    std::vector<std::string>& m_names;
    std::vector<TSlot> m_slots;
};

} // namespace

std::string ReadableName(std::string_view raw)
{
    constexpr std::size_t kLongest = 200;
    std::string name;
    while (!raw.empty()) {
        // The length is counted in bytes and checked before each character, so a sequence is never
        // split: a name at 199 bytes may still take a four-byte character and reach 203. The
        // ellipsis is added only when input is left.
        if (name.size() >= kLongest) {
            name += "\u2026";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(raw.front());
        std::size_t taken = 1;
        if (c >= 0x20 && c < 0x7F)
            name += static_cast<char>(c);
        else if (c < 0x80)
            name += '?';
        else if ((taken = Utf8Length(raw)) > 0)
            name.append(raw.substr(0, taken));
        else {
            // Only the one bad byte is replaced; reading resumes at the next, which may start a
            // valid character.
            name += "\uFFFD";
            taken = 1;
        }
        raw.remove_prefix(taken);
    }
    return name;
}

namespace {

bool IsBusWindow(std::string_view name) { return name.starts_with("PCI Bus ") || name.starts_with("PCI CardBus "); }

// "0000:00:1f.2", a PCI function's address.
bool IsPciAddress(std::string_view name)
{
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    // Exactly twelve characters with lowercase digits; an address written in another way ranks as
    // a driver's name.
    if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.')
        return false;
    for (std::size_t i : { 0, 1, 2, 3, 5, 6, 8, 9 })
        if (!hex(name[i]))
            return false;
    return name[11] >= '0' && name[11] <= '7';
}

int RankOf(std::string_view name)
{
    if (name.starts_with("pnp "))
        return kRankReservation;
    return IsPciAddress(name) ? kRankBusDevice : kRankDriver;
}

constexpr uint32_t kLastCardPort = 0x3FF;

} // namespace

TIoPortsTable ParseIoPorts(std::string_view text)
{
    TIoPortsTable table;
    bool allZero = true;
    bool any = false;
    // Gathers the card's ports from several rows and is added once, after the last. Its alias
    // "vga+" is the name the console's own row carries, and that row is still listed as a device.
    TClaimedDevice vga { "VGA ports of the graphics card", { "vga+" }, {}, {}, kRankVgaWindow };
    // "  03f8-03ff : serial": two spaces of indent for each level of nesting.
    ForEachLine(text, [&](std::string_view line) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos)
            return;
        line.remove_prefix(indent);
        const auto dash = line.find('-');
        const auto colon = line.find(" : ");
        if (dash == std::string_view::npos || colon == std::string_view::npos || dash > colon)
            return;
        const auto first = ParseNumber<uint32_t>(line.substr(0, dash), 16);
        const auto last = ParseNumber<uint32_t>(Trim(line.substr(dash + 1, colon - dash - 1)), 16);
        if (!first || !last || *last < *first)
            return;
        any = true;
        // Counted before bus windows are dropped, so they too help to show whether the addresses
        // are hidden. One range that is not 0-0 is enough to prove they are not.
        allZero = allZero && *first == 0 && *last == 0;
        if (indent == 0 && *first > kLastCardPort)
            table.PastCard = true;
        const std::string_view raw = Trim(line.substr(colon + 3));
        if (IsBusWindow(raw)) {
            // A bus routes these ports to the graphics card, which decodes them.
            for (const TPortSpan& ports : kVgaPorts)
                if (ports.First <= *last && *first <= ports.Last && *first >= kVgaPorts[0].First && *last <= kVgaPorts[1].Last)
                    vga.Ports.push_back({ std::max(*first, ports.First), std::min(*last, ports.Last) });
            return;
        }
        // The VGA console runs on a VGA card, which decodes all its ports.
        if (raw == "vga+" && vga.Ports.size() < kVgaPorts.size())
            vga.Ports.assign(kVgaPorts.begin(), kVgaPorts.end());
        std::string name = ReadableName(raw);
        // The rank must be taken before the name is moved into the device.
        const int rank = RankOf(name);
        table.Devices.push_back({ std::move(name), {}, { { *first, *last } }, {}, rank });
    });
    table.Hidden = any && allZero;
    // Returns before the graphics card is added: a hidden "vga+" row has filled its ports although
    // its real range is unknown.
    if (table.Hidden) {
        table.Devices.clear();
        return table;
    }
    if (!vga.Ports.empty())
        table.Devices.push_back(std::move(vga));
    return table;
}

TInterruptTable ParseInterrupts(std::string_view text)
{
    struct TRow {
        int Irq;
        std::optional<int> Pin;
        std::string_view Users;
    };
    // Rows are collected first and filed afterwards, because what a row's number means depends on
    // whether any row is below 16. Users are views into text.
    std::vector<TRow> rows;
    bool numberedAsIsa = false;
    TInterruptTable table;
    ForEachLine(text, [&](std::string_view line) {
        std::string_view rest = line;
        const std::string_view number = NextWord(rest);
        if (number.size() < 2 || number.back() != ':' || !AllDigits(number.substr(0, number.size() - 1))) {
            // NMI, LOC and the other per-CPU counters follow the numbered rows.
            if (number.size() >= 2 && number.back() == ':')
                table.PastLegacy = true;
            return;
        }
        const auto irq = ParseNumber<int>(number.substr(0, number.size() - 1), 10);
        if (!irq)
            return;
        // One count for each processor, then the controller.
        std::string_view chip = NextWord(rest);
        while (AllDigits(chip))
            chip = NextWord(rest);

        // "IO-APIC   4-edge": the controller's own number for the line (on
        // an IO-APIC its pin), then the trigger; older kernels give neither.
        std::optional<int> pin;
        std::string_view after = rest;
        const std::string_view pinAndTrigger = NextWord(after);
        const auto dash = pinAndTrigger.find('-');
        if (dash != std::string_view::npos && AllDigits(pinAndTrigger.substr(0, dash))) {
            // The word is consumed only if digits stand before its dash; otherwise it may already
            // be a user's name and stays in rest. For "PCI-MSI 524288-edge eth0" the word is
            // dropped too, but no pin is kept.
            rest = after;
            if (chip.ends_with("IO-APIC"))
                pin = ParseNumber<int>(pinAndTrigger.substr(0, dash), 10);
        }
        numberedAsIsa = numberedAsIsa || *irq < kLegacyLines;
        rows.push_back({ *irq, pin, Trim(rest) });
    });
    table.NumberedAsIsa = numberedAsIsa || rows.empty();
    // A row from 16 up shows that the legacy rows are over only when the numbers are ISA lines. In
    // a table filed by pin, a later row may still hold a low pin.
    if (numberedAsIsa && std::any_of(rows.begin(), rows.end(), [](const TRow& row) { return row.Irq >= kLegacyLines; }))
        table.PastLegacy = true;

    // One list for each line, in the order of table.Users, so that a legacy line's number indexes
    // both.
    std::vector<TUserList> lines;
    for (std::vector<std::string>& users : table.Users)
        lines.emplace_back(users);
    for (const TRow& row : rows) {
        std::optional<int> legacyLine;
        if (numberedAsIsa) {
            if (row.Irq < kLegacyLines)
                legacyLine = row.Irq;
        } else if (row.Pin && *row.Pin >= 0 && *row.Pin < kLegacyLines) {
            legacyLine = *row.Pin == 2 ? 0 : *row.Pin;
        }
        if (!legacyLine)
            continue;
        // Recorded even when the row names no user, so a device that knows only its interrupt
        // number can still be matched to a line.
        table.LineOfIrq.emplace_back(row.Irq, *legacyLine);
        TUserList& users = lines[static_cast<std::size_t>(*legacyLine)];
        std::string_view rest = row.Users;
        while (!rest.empty()) {
            const auto comma = std::min(rest.find(','), rest.size());
            const std::string_view raw = Trim(rest.substr(0, comma));
            // The last name has no comma after it; the bound then empties rest and ends the loop.
            rest.remove_prefix(std::min(comma + 1, rest.size()));
            if (!raw.empty() && !(*legacyLine == 2 && raw == "cascade"))
                users.Add(ReadableName(raw));
        }
    }
    return table;
}

TSourceClaims IoPortsClaims(std::string_view text, bool cut)
{
    TIoPortsTable table = ParseIoPorts(text);
    // A cut is reported only if ports up to 3FF may be lost: not when an outermost row above that
    // was seen, nor when the addresses are hidden and the state already says so.
    TSourceClaims source { { kIoPortsPath, table.Hidden ? TSourceState::NeedsRoot : TSourceState::Seen,
                               cut && !table.PastCard && !table.Hidden },
        std::move(table.Devices), {}, {}, true };
    return source;
}

TSourceClaims InterruptsClaims(std::string_view text, bool cut)
{
    TInterruptTable table = ParseInterrupts(text);
    // Lists no devices, only names by line and the map from interrupt numbers to lines. A cut
    // after the NMI row, for example, is not reported.
    return { { kInterruptsPath, TSourceState::Seen, cut && !table.PastLegacy }, {}, std::move(table.Users),
        std::move(table.LineOfIrq), table.NumberedAsIsa };
}
