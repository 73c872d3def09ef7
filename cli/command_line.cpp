/*
 * Reads the program's options into a TCommandLine and words the answers that need no window.
 * ParseCommandLine looks each argument up in two tables, one of plain flags and one of options
 * with a value; an entry of the second holds a function that stores the value and a text that
 * completes the error message. The first error ends the parse and comes back in Error. Parser,
 * messages and usage text draw on the same choice lists, so they agree. SwitchesReport and
 * CheckReport turn settings and a finished verdict into text and an exit status, and leave the
 * printing to the caller.
 */
#include "cli/command_line.h"

#include "cli/json_text.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace {

// The cast to unsigned char matters: tolower is undefined for the negative values that bytes above
// 127 can have as plain char.
std::string Lower(std::string_view text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A choice as typed, without regard to case, spaces or hyphens.
std::string Squeezed(std::string_view text)
{
    // Underscores are dropped as well, so "Always_Enabled", "always-enabled" and "ALWAYS ENABLED"
    // all become "alwaysenabled".
    std::string squeezed;
    for (char c : Lower(text))
        if (c != ' ' && c != '-' && c != '_')
            squeezed += c;
    return squeezed;
}

// "software-tristated or always-enabled": the list's words as one types them.
template <std::size_t N>
std::string ChoicesForTyping(const std::array<const char*, N>& choices)
{
    // Three choices are joined by a comma and then by "or": "disabled, programmable or
    // always-enabled".
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        std::string typed = Lower(choices[i]);
        std::replace(typed.begin(), typed.end(), ' ', '-');
        text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + typed;
    }
    return text;
}

// The result is the position in the list, which SettingOption casts to the setting's enum. Each
// list must therefore keep the order of its enum, or a typed word would set a different choice.
template <std::size_t N>
std::optional<int> MatchChoice(std::string_view text, const std::array<const char*, N>& choices)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Squeezed(text) == Squeezed(choices[i]))
            return int(i);
    return std::nullopt;
}

// The loop starts at 1 because item 0 is the line number 0, already written as "none". The text
// ends in "14 or 15".
std::string IrqChoicesText()
{
    std::string text = "none";
    for (std::size_t i = 1; i < kIrqLines.size(); ++i)
        text += (i + 1 == kIrqLines.size() ? " or " : ", ") + std::to_string(kIrqLines[i]);
    return text;
}

// An option that takes a value and what it accepts, for the message about
// a wrong value.
struct TValued {
    // Stores the value in the command line and returns true, or returns false and leaves the
    // command line as it was.
    std::function<bool(TCommandLine&, const std::string&)> Take;
    // Follows "needs a value: " or "give " in a message, so it is worded as a phrase without a
    // full stop.
    std::string Accepted;
};

// An option that sets one of the settings from the value as parse reads it.
template <typename T, typename Parse>
TValued SettingOption(T TCardSettings::*field, Parse parse, std::string accepted)
{
    // Field and parser are captured by value, since this function runs from ParseCommandLine's
    // table after SettingOption has returned.
    return { [field, parse](TCommandLine& line, const std::string& value) {
                const auto parsed = parse(value);
                if (parsed)
                    line.Settings.*field = static_cast<T>(*parsed);
                return parsed.has_value();
            },
        std::move(accepted) };
}

// An option whose value is one of a list's items.
template <typename T, std::size_t N>
TValued ListOption(T TCardSettings::*field, const std::array<const char*, N>& choices)
{
    // The list is captured by reference and must outlive the table. The constexpr arrays of the
    // settings header do; a temporary list would not.
    return SettingOption(
        field, [&choices](std::string_view value) { return MatchChoice(value, choices); }, ChoicesForTyping(choices));
}

// "IRQ 5", "irq-5" and "5" all give 5. The numbers are compared as text, so "05" is refused, and
// so is "0": no interrupt has to be asked for with the word "none".
std::optional<int> ParseIrq(std::string_view text)
{
    std::string squeezed = Squeezed(text);
    if (squeezed == "none")
        return 0;
    if (squeezed.starts_with("irq"))
        squeezed.erase(0, 3);
    for (std::size_t i = 1; i < kIrqLines.size(); ++i)
        if (squeezed == std::to_string(kIrqLines[i]))
            return kIrqLines[i];
    return std::nullopt;
}

// Just the text is lowered, so the ending must be passed in lower case. The size test has to come
// first: for a shorter text the subtraction would wrap round and substr would throw.
bool EndsWithNoCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() && Lower(text.substr(text.size() - ending.size())) == ending;
}

} // namespace

std::optional<int32_t> ParseAddress(std::string_view text)
{
    // Either the prefix or the suffix comes off, not both: "0x2F8h" keeps its h and is refused as
    // no hexadecimal digit. A bare "0x" or "h" is too short to be stripped and is refused the same
    // way.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
        // Tested after each digit, so a long input is turned away before value can overflow. "2F8"
        // runs through 2, 47 and 760; "3F8" reaches 1016, above the 1008 of 3F0, and is refused
        // rather than pulled down to the limit.
        if (value > kHighestAddress)
            return std::nullopt;
    }
    if (value < kLowestAddress)
        return std::nullopt;
    // The typed value is within the limits by now, so this just rounds it to a step: "2FC" is
    // accepted and becomes 300.
    return NearestAddress(value);
}

// The arguments come without the program's name, which would be refused as unexpected. Look at
// Error before using the result: after an error it still carries what was read up to that point.
// An option given twice keeps the later value, and an empty list ends in the "nothing to do"
// error.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    const std::map<std::string, TValued, std::less<>> valued {
        { "--address",
            SettingOption(&TCardSettings::Address, ParseAddress,
                "a hexadecimal address from 100 to 3F0, such as 2F8, 0x2f8 or 2F8h") },
        { "--bits",
            SettingOption(&TCardSettings::BitWidth,
                [](std::string_view v) -> std::optional<TBitWidth> {
                    if (v == "96")
                        return bw96Bits;
                    if (v == "120")
                        return bw120Bits;
                    return std::nullopt;
                },
                "96 or 120") },
        { "--irq", SettingOption(&TCardSettings::Irq, ParseIrq, IrqChoicesText()) },
        { "--buffer", ListOption(&TCardSettings::Buffer, kBufferChoices) },
        { "--interrupt", ListOption(&TCardSettings::Interrupt, kInterruptChoices) },
        { "--sheet",
            { [](TCommandLine& l, const std::string& v) {
                 if (!EndsWithNoCase(v, ".pdf") && !EndsWithNoCase(v, ".png"))
                     return false;
                 l.SheetFile = v;
                 return true;
             },
                "a file name ending in .pdf or .png" } },
        { "--paper",
            { [](TCommandLine& l, const std::string& v) {
                 const std::string paper = Lower(v);
                 if (paper != "a4" && paper != "letter")
                     return false;
                 l.Paper = paper == "a4" ? pcA4 : pcLetter;
                 return true;
             },
                "a4 or letter" } },
    };
    const std::map<std::string, bool TCommandLine::*, std::less<>> flags {
        { "--help", &TCommandLine::Help },
        { "-h", &TCommandLine::Help },
        { "--version", &TCommandLine::Version },
        { "--switches", &TCommandLine::Switches },
        { "--check", &TCommandLine::Check },
        { "--free", &TCommandLine::Free },
        { "--json", &TCommandLine::Json },
    };

    const auto fail = [&line](std::string error) {
        line.Error = std::move(error);
        return line;
    };
    bool paperGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // There are no positional arguments, so anything after "--" is an error, while a "--"
            // at the very end is accepted.
            if (i + 1 < arguments.size())
                return fail("unexpected argument '" + arguments[i + 1] + "'");
            break;
        }
        if (!argument.starts_with("-") || argument == "-")
            return fail("unexpected argument '" + argument + "'");
        // The split is at the first "=", so "--sheet=a=b.pdf" gives the value "a=b.pdf". Without
        // one, find returns npos and substr keeps the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (const auto flag = flags.find(name); flag != flags.end()) {
            if (equals != std::string::npos)
                return fail("option '" + name + "' takes no value");
            line.*(flag->second) = true;
            continue;
        }
        const auto option = valued.find(name);
        if (option == valued.end() || !name.starts_with("--"))
            return fail("unknown option '" + name + "'");
        // Text after "=" is taken even when it is empty. Otherwise the next argument is used up
        // whatever it looks like: "--sheet --check" tries "--check" as the file name and refuses
        // it for its ending.
        std::string value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return fail("option '" + name + "' needs a value: " + option->second.Accepted);
        if (!option->second.Take(line, value))
            return fail("option '" + name + "' does not take '" + value + "': give " + option->second.Accepted);
        paperGiven = paperGiven || name == "--paper";
    }
    // Placed after the loop, so a wrong option is reported even beside --help, and before the
    // rules on combinations, which --help by itself would break.
    if (line.Help || line.Version)
        return line;
    if (line.Json && !line.Check && !line.Free)
        return fail("option '--json' goes with '--check' or '--free'");
    // With --json, standard output is one JSON document, for a script to
    // parse whole; a job without a JSON form would mix its lines into it.
    if (line.Json && line.Switches)
        return fail("option '--switches' has no JSON form: give it without '--json'");
    // Checked once everything is read, so --paper may stand before --sheet.
    if (paperGiven && line.SheetFile.empty())
        return fail("option '--paper' goes with '--sheet FILE'");
    if (!line.Switches && !line.Check && !line.Free && line.SheetFile.empty())
        return fail("nothing to do: give --switches, --sheet FILE, --check or --free (or --help)");
    return line;
}

// The defaults in brackets and the exit statuses are written out by hand and must be changed along
// with TCardSettings and the kExit constants. The words for the IRQ, buffer and interrupt choices
// come from the lists.
std::string UsageText(std::string_view program)
{
    const std::string name(program);
    return "Usage: " + name + " [OPTION]...\n"
        "Show how to set the jumpers and address switches of the DPX-508 I/O card.\n"
        "With no option, open the main window. With options, work without any display:\n"
        "print the switch settings, write the settings sheet or check this computer for\n"
        "conflicts, then exit.\n"
        "\n"
        "Settings (each defaults to the program's starting choice):\n"
        "      --address HEX       base address, 100 to 3F0: 2F8, 0x2f8 or 2F8h (200)\n"
        "      --bits 96|120       bit width (96)\n"
        "      --irq LINE          " + IrqChoicesText() + " (none)\n"
        "      --buffer CHOICE     " + ChoicesForTyping(kBufferChoices) + "\n"
        "                          (software-tristated)\n"
        "      --interrupt CHOICE  " + ChoicesForTyping(kInterruptChoices) + "\n"
        "                          (programmable)\n"
        "\n"
        "What to do:\n"
        "      --switches          print the I/O range and the address switch positions\n"
        "      --sheet FILE        write the settings sheet to FILE, a .pdf or .png file\n"
        "      --paper a4|letter   the sheet's paper (from the locale)\n"
        "      --check             check the I/O range and IRQ against this computer\n"
        "      --free              print the free base addresses for the bit width and\n"
        "                          the free IRQ lines of the card\n"
        "      --json              with --check or --free, print one JSON object instead\n"
        "                          (not with --switches, which has no JSON form)\n"
        "  -h, --help              print this help and exit\n"
        "      --version           print the name and version and exit\n"
        "\n"
        "Exit status: 0 done, no clash; 1 a clash found; 2 wrong options; 3 no clash\n"
        "seen, but the check could not see everything (root sees more, or a table\n"
        "could not be read); 4 the sheet could not be written.\n"
        "\n"
        "Examples:\n"
        "  " + name + " --address 2F8 --bits 120 --switches\n"
        "  " + name + " --address 300 --irq 5 --sheet card.pdf --paper letter\n"
        "  sudo " + name + " --address 300 --irq 5 --check\n";
}

std::string VersionText()
{
    return std::string("dpx508-settings ") + SETTINGS_VERSION + "\n";
}

std::string SwitchesReport(const TCardSettings& settings)
{
    std::string report = "Base Address: " + BaseAddressChoice(settings) + "\n";
    report += "Switches: " + SwitchesInWords(settings) + "\n\n";
    // The bank upright, "ON" at the top: a knob (##) up is a switch turned on.
    const int32_t address = SwitchAddress(settings);
    // Each string starts with six characters and gains three for each switch, which keeps the
    // columns aligned; the last name goes without its space. Address 200 has just A9 set, so A9
    // shows its knob in the lower row and the other five in the upper one.
    std::string edge = "     +", upper = "  ON |", lower = "     |", names = "      ";
    for (int line = 9; line > 9 - kAddressSwitches; --line) {
        const bool on = !((address >> line) & 1);
        edge += "--+";
        upper += on ? "##|" : "  |";
        lower += on ? "  |" : "##|";
        names += "A" + std::to_string(line);
        names += line > 10 - kAddressSwitches ? " " : "";
    }
    return report + edge + "\n" + upper + "\n" + lower + "\n" + edge + "\n" + names + "\n";
}

namespace {

const char* StateName(TSourceState state)
{
    // With no default label, a compiler can warn about a state added to the enum but not named
    // here. Seen leaves the switch and gets its word from the last line.
    switch (state) {
    case TSourceState::Seen:
        break;
    case TSourceState::NeedsRoot:
        return "needs-root";
    case TSourceState::Unreadable:
        return "unreadable";
    }
    return "seen";
}

// The value passes through int32_t and back to unsigned in HexText with its bits unchanged, so
// FFFFFFFF stays FFFFFFFF. It goes out as a string because JSON has no hexadecimal numbers.
std::string JsonHex(uint32_t value) { return JsonString(HexText(static_cast<int32_t>(value))); }

// The word function must return a complete JSON value as a std::string, since nothing is quoted or
// escaped here. An empty list gives "[]".
template <typename T, typename Word>
std::string JsonArray(const std::vector<T>& items, Word word)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i > 0 ? "," : "") + word(items[i]);
    return text + "]";
}

// The pointer leads into the verdict's own list and holds just as long as that list is unchanged.
// It is null when no source has the path.
const TSourceSight* FindSource(const TCardVerdict& verdict, const char* path)
{
    const auto found = std::find_if(verdict.Sources.begin(), verdict.Sources.end(),
        [path](const TSourceSight& source) { return source.Path == path; });
    return found == verdict.Sources.end() ? nullptr : &*found;
}

// A path that the verdict does not list is given as unreadable, so it cannot pass for one that was
// seen.
std::string JsonState(const TCardVerdict& verdict, const char* path)
{
    const TSourceSight* source = FindSource(verdict, path);
    return JsonString(StateName(source ? source->State : TSourceState::Unreadable));
}

// One flag covers both lists, so it is true just when ports and lines were both seen completely.
std::string FreeJson(const TCardVerdict& verdict)
{
    return "{\"addresses\":"
        + JsonArray(verdict.FreeBases, [](int32_t base) { return JsonString(HexText(base)); })
        + ",\"irqs\":" + JsonArray(verdict.FreeIrqs, [](int line) { return std::to_string(line); })
        + ",\"complete\":" + (verdict.PortsComplete && verdict.LinesComplete ? "true" : "false") + "}";
}

} // namespace

// The flags say which parts were asked for. The verdict must have been made from the same
// settings: the JSON takes the address from the settings, but the range, bit width and IRQ from
// the verdict.
TCheckReport CheckReport(const TCardSettings& settings, const TCardVerdict& verdict, bool check, bool free, bool json)
{
    TCheckReport report;
    const bool clash = check && verdict.Clash();
    const bool complete = check ? verdict.Complete() : true;
    const bool freeComplete = verdict.PortsComplete && verdict.LinesComplete;
    // A clash outranks an incomplete view: one clash found gives kExitClash even if some sources
    // stayed closed. Without check, complete counts as true, so for --free alone the result hangs
    // on freeComplete.
    report.ExitStatus = clash ? kExitClash : complete && (!free || freeComplete) ? kExitSuccess : kExitCannotSee;

    if (!json) {
        // A finding is printed when it clashes or was not wholly seen, and
        // why not on standard error; a part that could not be checked at all
        // is a message of its own.
        const auto say = [&report](bool seen, const TStatusText& status, const std::string& finding,
                             const TStatusText& why) {
            if (!seen) {
                report.Messages += status.Whole + "\n";
                return;
            }
            // With --check and --free together the same reason can arrive twice. The search
            // through Messages lets it in once.
            report.Output += finding + "\n";
            if (!why.Whole.empty() && report.Messages.find(why.Whole) == std::string::npos)
                report.Messages += why.Whole + "\n";
        };
        // A range that was wholly seen and has no clash prints nothing; the exit status alone
        // tells of it.
        if (check && (verdict.PortClash() || !verdict.PortsComplete))
            say(verdict.PortsSeen, PortStatus(verdict), PortFinding(verdict), PortSight(verdict));
        // An Irq of 0 means that no line was chosen, so there is nothing to check.
        if (check && verdict.Irq > 0 && (verdict.IrqClash() || !verdict.LinesComplete))
            say(verdict.LinesSeen, IrqStatus(verdict), IrqFinding(verdict), LineSight(verdict));
        if (free) {
            say(verdict.PortsSeen, { {}, "No base address can be offered as free: " + PortSight(verdict).Whole }, std::string("Free base addresses at ") + (verdict.Bits120 ? "120" : "96") + " bits: "
                    + (verdict.FreeBases.empty() ? "none" : BaseRunsText(verdict.FreeBases, verdict.Bits120)),
                PortSight(verdict));
            say(verdict.LinesSeen, { {}, "No IRQ line can be offered as free: " + LineSight(verdict).Whole }, "Free IRQ lines: " + (verdict.FreeIrqs.empty() ? "none" : IrqListText(verdict.FreeIrqs)),
                LineSight(verdict));
        }
        return report;
    }

    const TDecodedPorts range = verdict.Range;
    std::string object = "{\"address\":" + JsonString(HexText(settings.Address)) + ",\"bits\":"
        + (verdict.Bits120 ? "120" : "96") + ",\"range\":{\"first\":" + JsonHex(uint32_t(range.First))
        + ",\"last\":" + JsonHex(uint32_t(range.Last())) + ",\"bytes\":" + std::to_string(range.Count) + "}";
    if (check) {
        std::string clashes;
        // The comma goes in front of each item but the first, so the three loops below can share
        // one list even when some of them add nothing.
        const auto add = [&clashes](const std::string& item) { clashes += (clashes.empty() ? "" : ",") + item; };
        for (const TPortClaim& claim : verdict.PortClashes) {
            add("{\"kind\":\"ports\",\"device\":" + JsonString(claim.Name) + ",\"first\":" + JsonHex(claim.First)
                + ",\"last\":" + JsonHex(claim.Last) + ",\"inside\":" + JsonArray(claim.Inside, [](const TPortRange& inner) {
                      return "{\"device\":" + JsonString(inner.Name) + ",\"first\":" + JsonHex(inner.First)
                          + ",\"last\":" + JsonHex(inner.Last) + "}";
                  })
                + "}");
        }
        for (const std::string& user : verdict.IrqUsers)
            add("{\"kind\":\"irq\",\"device\":" + JsonString(user) + ",\"line\":" + std::to_string(verdict.Irq) + "}");
        for (const std::string& user : verdict.ViaIrq9)
            add("{\"kind\":\"irq\",\"device\":" + JsonString(user) + ",\"line\":9}");
        // With no line chosen, both "irq" and the interrupts entry under "rights" are null, which
        // keeps "not asked" apart from any state.
        object += ",\"irq\":" + (verdict.Irq > 0 ? std::to_string(verdict.Irq) : "null") + ",\"clashes\":[" + clashes
            + "],\"rights\":{\"ioports\":" + JsonState(verdict, kIoPortsPath)
            + ",\"interrupts\":" + (verdict.Irq > 0 ? JsonState(verdict, kInterruptsPath) : "null") + "}";
    }
    // A clash brings the free addresses and lines along unasked. In that case the outer "complete"
    // does not take them into account; the "free" object has its own.
    if (free || clash)
        object += ",\"free\":" + FreeJson(verdict);
    object += ",\"sources\":" + JsonArray(verdict.Sources, [](const TSourceSight& source) {
        return "{\"path\":" + JsonString(source.Path) + ",\"state\":" + JsonString(StateName(source.State))
            + ",\"cut\":" + (source.Cut ? "true" : "false") + "}";
    });
    report.Output = object + ",\"complete\":" + (complete && (!free || freeComplete) ? "true" : "false") + "}\n";
    return report;
}
