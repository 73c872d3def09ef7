/*
 * Compares and converts short texts, keeps lists of lines that report their changes, and maintains
 * the ownership tree of components. The edits of a list end in Changed(), which runs OnChange if
 * one is set, after the lines have taken their new state. A component enters its owner's list when
 * constructed; when destroyed it first deletes what it owns, then leaves that list. Lookups by
 * name go through SameText, so names differing only in case count as the same.
 */
#include "platform/classes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

bool SameText(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads as many bytes from b as a holds.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 0x7F may be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool TObject::ClassNameIs(std::string_view name) const
{
    return SameText(ClassName(), name);
}

// Accepts leading spaces, one sign, then decimal digits or hexadecimal ones after $ or 0x;
// anything else, a trailing space included, throws. " -$10" gives -16.
int32_t StrToInt(std::string_view text)
{
    auto fail = [&]() -> int32_t {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return fail();
    uint64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return fail();
        // The check after each digit keeps value within 32 bits, so the next multiplication cannot
        // overflow 64.
        value = value * base + digit;
        // Hexadecimal texts may use all 32 bits; decimal ones must fit a signed value.
        if (value > (base == 16 ? 0xFFFFFFFFull : 0x80000000ull))
            return fail();
    }
    // 2147483648 passes the loop's limit for the sake of "-2147483648"; without the minus it is
    // refused here.
    if (base == 10 && !negative && value > 0x7FFFFFFFull)
        return fail();
    auto result = static_cast<int32_t>(static_cast<uint32_t>(value));
    // Negating as unsigned avoids signed overflow for the lowest integer. "$FFFFFFFF" gives -1,
    // and "-$FFFFFFFF" gives 1.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(result)) : result;
}

std::string IntToHex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

// --- TStrings ---------------------------------------------------------------

void TStrings::Changed()
{
    if (OnChange)
        OnChange();
}

void TStrings::Put(int index, std::string line)
{
    // A bad index throws std::out_of_range from at(), not the Exception that Insert and Delete
    // raise.
    m_lines.at(index) = std::move(line);
    Changed();
}

void TStrings::Add(std::string line)
{
    m_lines.push_back(std::move(line));
    Changed();
}

void TStrings::Insert(int index, std::string line)
{
    // An index equal to Count() is valid and appends.
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    m_lines.insert(m_lines.begin() + index, std::move(line));
    Changed();
}

void TStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    m_lines.erase(m_lines.begin() + index);
    Changed();
}

void TStrings::Clear()
{
    if (m_lines.empty())
        return;
    m_lines.clear();
    Changed();
}

void TStrings::Assign(const TStrings& other)
{
    // The lines are copied into the parameter before the old ones go, so assigning a list to
    // itself keeps them.
    Assign(other.m_lines);
}

void TStrings::Assign(std::vector<std::string> lines)
{
    m_lines = std::move(lines);
    Changed();
}

std::string TStrings::Text() const
{
    std::string text;
    for (const auto& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Splits at "\r\n", a lone "\r" or a lone "\n"; "a\r\n\r\nb" gives "a", "" and "b". A final break
// adds no empty line, so the result of Text() reads back as the same lines.
void TStrings::SetText(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1));
    }
    Assign(std::move(lines));
}

// --- TComponent -------------------------------------------------------------

TComponent::TComponent(TComponent* owner)
    : m_owner(owner)
    , m_lifeline(std::make_shared<TComponent*>(this))
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    MarkDestroying();
    *m_lifeline = nullptr;
    DestroyComponents();
    // The owner is null here when DestroyComponents deletes this object, which is then already off
    // the list.
    if (m_owner) {
        m_owner->ComponentRemoved(this);
        auto& siblings = m_owner->m_components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents()
{
    // Destroying one component may destroy others (a window takes its child
    // controls with it), so take them one at a time from the end.
    while (!m_components.empty()) {
        TComponent* last = m_components.back();
        // Cutting the link first keeps the destructor from searching the list and from calling
        // ComponentRemoved on an owner that is itself going.
        last->m_owner = nullptr;
        m_components.pop_back();
        delete last;
    }
}

void TComponent::SetLoading(bool loading)
{
    if (loading)
        m_state |= uint8_t(TComponentStateFlag::Loading);
    else
        m_state &= ~uint8_t(TComponentStateFlag::Loading);
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // An empty name would otherwise match the first component without a name.
    if (name.empty())
        return nullptr;
    for (auto* component : m_components)
        if (SameText(component->Name(), name))
            return component;
    return nullptr;
}

std::string UniqueName(const TComponent* owner, std::string_view stem)
{
    // Takes the lowest free number: with Edit1 and Edit3 present, "Edit" gives "Edit2". The name
    // is not reserved until a component bears it.
    for (int n = 1;; ++n) {
        std::string candidate = std::string(stem) + std::to_string(n);
        if (!owner || !owner->FindComponent(candidate))
            return candidate;
    }
}
