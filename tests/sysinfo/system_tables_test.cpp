/*
 * Feeds made-up ioports and interrupts texts to the parsers, the file reader and the conflict
 * check, and compares the verdicts and their wording. The first tests pass text straight in, and
 * Judge merges the claims of both tables before it judges one card. The SystemFolder tests write
 * real files into a folder that SETTINGS_PROC_DIR names and ask one TConflictCheck per test. That
 * check keeps its tables for a while by a clock the test moves by hand, so after a file is
 * rewritten Later must run before a verdict shows the change.
 */
#include "sysinfo/card_verdict.h"
#include "sysinfo/conflict_check.h"
#include "sysinfo/system_files.h"
#include "sysinfo/system_tables.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// --- /proc/ioports ----------------------------------------------------------

// A desktop with an IDE controller: devices nest under the PCI bus window and
// under the controller's own entries.
constexpr const char* kDesktopPorts = R"(0000-0cf7 : PCI Bus 0000:00
  0000-001f : dma1
  0020-0021 : pic1
  0040-0043 : timer0
  0060-0060 : keyboard
  0064-0064 : keyboard
  0070-0077 : rtc0
  0170-0177 : 0000:00:01.1
    0170-0177 : ata_piix
  0228-0237 : pnp 00:02
    022d-022e : it87
  0290-029f : pnp 00:05
    0295-0296 : nct6775
  02f8-02ff : serial
  0376-0376 : 0000:00:01.1
    0376-0376 : ata_piix
  03c0-03df : vga+
  03f2-03f2 : floppy
  03f4-03f5 : floppy
  03f8-03ff : serial
0cf8-0cff : PCI conf1
0d00-ffff : PCI Bus 0000:00
  1000-103f : 0000:00:01.3
    1000-1003 : ACPI PM1a_EVT_BLK
)";

// What a user without administrator rights sees.
constexpr const char* kHiddenPorts = R"(0000-0000 : PCI Bus 0000:00
  0000-0000 : dma1
  0000-0000 : pic1
  0000-0000 : serial
0000-0000 : PCI conf1
)";

// The verdict for a card at first..last (16 or 32 ports) from these tables.
TCardVerdict Judge(std::string_view ports, std::string_view interrupts, int32_t base, bool bits120 = false, int irq = 0)
{
    const TSystemClaims claims = MergeClaims({ IoPortsClaims(ports, false), InterruptsClaims(interrupts, false) });
    return JudgeCard(claims, { .Address = base, .BitWidth = bits120 ? bw120Bits : bw96Bits, .Irq = irq });
}

TEST(IoPorts, ReservationsAreNamedWholeAndBusWindowsNever)
{
    // Each text follows from overlap with the card's whole range. Base 220 at 120 bits covers 32
    // ports, 220 to 23F, so it meets the reservation 228 to 237; the it87 entry inside that is
    // told as part of it and not as a second clash.
    const struct {
        int32_t base;
        bool bits120;
        const char* text;
    } cases[] = {
        { 0x3F0, false, "3F0\u20133FF overlaps floppy (3F2, 3F4\u20133F5), serial (3F8\u20133FF)" },
        { 0x2F0, false, "2F0\u20132FF overlaps serial (2F8\u20132FF)" },
        // Only the bus window covers it: no clash.
        { 0x300, true, "" },
        // The controller's own entry and its driver's, on the same range, are
        // one device, named by the driver.
        { 0x170, false, "170\u201317F overlaps ata_piix (170\u2013177)" },
        { 0x360, true, "360\u201337F overlaps ata_piix (376)" },
        // A motherboard reservation with a driver in part of it.
        { 0x290, false, "290\u201329F overlaps pnp 00:05 (290\u201329F, with nct6775 at 295\u2013296)" },
        { 0x220, true, "220\u201323F overlaps pnp 00:02 (228\u2013237, with it87 at 22D\u201322E)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const TCardVerdict verdict = Judge(kDesktopPorts, "", c.base, c.bits120);
        // The advice after the semicolon is cut off, so these cases do not depend on which bases
        // are free. A finding without a semicolon stays whole, because find then gives npos.
        EXPECT_EQ(verdict.PortClash() ? PortFinding(verdict).substr(0, PortFinding(verdict).find(';')) : "", c.text);
    }
}

TEST(IoPorts, ZerosMeanHiddenAndDamagedLinesAreSkipped)
{
    // Every row reads 0000-0000, which must count as hidden addresses. Taken literally, the rows
    // would be devices on port 0 and the rest of the range would look free.
    const TIoPortsTable hidden = ParseIoPorts(kHiddenPorts);
    EXPECT_TRUE(hidden.Hidden);
    EXPECT_TRUE(hidden.Devices.empty());

    // Of the seven lines only two hold a device: serial, whose carriage return must not end up in
    // the name, and keyboard, which has no newline after it. A bad line costs only itself, and the
    // lines after it are still read.
    const TIoPortsTable damaged = ParseIoPorts("0000-001f dma1\n"
                                               "03f8-03ff : serial\r\n"
                                               "zz-03ff : bad digits\n"
                                               "0400-03ff : backwards\n"
                                               "ffffffffff-ffffffffff : too wide\n"
                                               "  \n"
                                               "0060-0060 : keyboard");
    EXPECT_FALSE(damaged.Hidden);
    ASSERT_EQ(damaged.Devices.size(), 2u);
    EXPECT_EQ(damaged.Devices[0].Name, "serial");
    EXPECT_EQ(damaged.Devices[1].Ports, (std::vector<TPortSpan> { { 0x60, 0x60 } }));
    // An empty table has no zeroed rows, so it is not taken for a hidden one.
    EXPECT_FALSE(ParseIoPorts("").Hidden);
}

// --- /proc/interrupts -------------------------------------------------------

// An older kernel: the trigger goes with the controller's name, no pin.
constexpr const char* kOldIoApic = R"(           CPU0       CPU1
  0:   44371870          0    IO-APIC-edge  timer
  1:          8          0    IO-APIC-edge  i8042
  9:          1          0   IO-APIC-level  acpi
 11:     125004          0   IO-APIC-level  uhci_hcd:usb1, eth0
169:    2563421          0   IO-APIC-level  uhci_hcd:usb2
NMI:          0          0
LOC:   44371807   44371795
)";

TEST(Interrupts, NamesOnALineAreKeptOnceInFileOrder)
{
    const TInterruptTable table = ParseInterrupts(kOldIoApic);
    EXPECT_EQ(table.Users[11], (std::vector<std::string> { "uhci_hcd:usb1", "eth0" }));
    EXPECT_EQ(table.Users[9], (std::vector<std::string> { "acpi" }));
    EXPECT_EQ(IrqFinding(Judge(kDesktopPorts, kOldIoApic, 0x300, false, 11)),
        "IRQ11 is in use by uhci_hcd:usb1, eth0; free lines: IRQ3, IRQ4, IRQ5, IRQ6, IRQ7, IRQ10, IRQ12, IRQ14, IRQ15");

    // Two rows for the same line add up. The first gives b and a, drops the repeats and the empty
    // name between the commas, then adds c; the second repeats c and adds only d.
    EXPECT_EQ(ParseInterrupts("  5:  1  IO-APIC  5-edge  b, a, b ,a,, c\n  5: 0 IO-APIC 5-fasteoi c, d\n").Users[5],
        (std::vector<std::string> { "b", "a", "c", "d" }));
}

// --- Reading the files ------------------------------------------------------

class SystemFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number in the name keeps test programs that run at the same time out of each
        // other's files.
        m_folder = std::filesystem::temp_directory_path() / ("sysinfo_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("SETTINGS_PROC_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SETTINGS_PROC_DIR");
        // This also removes the file a test has set to mode 0, since deleting needs write
        // permission on the folder and not on the file.
        std::filesystem::remove_all(m_folder);
    }
    void Write(const char* name, std::string_view text)
    {
        // The length is passed on, so text with NUL bytes is written whole. The temporary stream
        // closes at the end of the statement, which puts the bytes in the file before the next
        // check reads it.
        std::ofstream(m_folder / name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    std::filesystem::path Path(const char* name) const { return m_folder / name; }
    // Moves the check's clock past the time a table is kept.
    void Later() { now += TConflictCheck::kTableLifetime; }

    // Declared before check, so that it already has its value if the clock is asked while check is
    // being built.
    std::chrono::steady_clock::time_point now {};
    // The clock reads now through the fixture, so a changed now counts from the next call. The
    // fixture's members are built before SetUp sets the folder, so these tests rely on the folder
    // being looked up when a table is read, not on construction.
    TConflictCheck check { [this] { return now; } };

private:
    // Test bodies are classes derived from the fixture and cannot reach this; they go through
    // Write and Path.
    std::filesystem::path m_folder;
};

// A run of checks reads the table once; a table read a while ago is read
// again, so a device that appears while the program runs is seen.
TEST_F(SystemFolder, ATableIsKeptForAMomentOnly)
{
    Write("ioports", kDesktopPorts);
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    const TCardSettings card { .Address = 0x2F0, .Irq = 5 };
    EXPECT_EQ(PortFinding(check.Judge(card)), "2F0\u20132FF overlaps serial (2F8\u20132FF); the nearest free base address is 2E0");
    EXPECT_EQ(IrqFinding(check.Judge(card)), "IRQ5 is free on this computer");

    // Both files change here, yet half a lifetime later the verdicts must still be those of the
    // kept tables: a clash on the ports and none on IRQ5.
    std::filesystem::remove(Path("ioports"));
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n  5:  1  IO-APIC  5-edge  snd\n");
    now += TConflictCheck::kTableLifetime / 2;
    EXPECT_TRUE(check.Judge(card).PortClash());
    EXPECT_FALSE(check.Judge(card).IrqClash());

    Later();
    // One and a half lifetimes have passed since the first read. The ports file is gone, and the
    // old table with its serial clash must not stand in for it.
    EXPECT_EQ(PortStatus(check.Judge(card)).Whole, "The I/O range 2F0\u20132FF could not be checked: /proc/ioports could not be read");
    EXPECT_EQ(IrqStatus(check.Judge(card)).Short, "IRQ5 in use by snd; free: 2, 3, 6, \u2026");
    // A failed read must not stick: once the file is back, the next reading uses it.
    Write("ioports", "0000-0cf7 : PCI Bus 0000:00\n  0060-0060 : keyboard\n");
    Later();
    EXPECT_EQ(PortStatus(check.Judge(card)).Short, "2F0\u20132FF is free");
}

// An empty text is "checked, nothing clashes" and nothing else: a check that
// cannot look says so at every try.
TEST_F(SystemFolder, ACheckThatCannotSeeSaysSoEveryTime)
{
    // No file has been written yet. The second round, a lifetime later, shows that a failure is
    // reported again and does not turn into an empty text.
    for (int i = 0; i < 2; ++i) {
        const TCardVerdict verdict = check.Judge({ .Address = 0x300, .Irq = 5 });
        EXPECT_EQ(PortStatus(verdict).Short, "300\u201330F not checked");
        EXPECT_EQ(IrqStatus(verdict).Short, "IRQ5 not checked");
        Later();
    }

    Write("ioports", kHiddenPorts);
    // The first base comes round again at the end, so an answer that hung on what was asked before
    // would show.
    for (const int32_t base : { 0x300, 0x3F0, 0x300 }) {
        const TCardVerdict verdict = check.Judge({ .Address = base });
        EXPECT_FALSE(verdict.PortsComplete);
        EXPECT_EQ(PortStatus(verdict).Whole, "The I/O range " + HexText(base) + "\u2013" + HexText(base + 15)
                + " could not be checked: /proc/ioports shows its addresses to root only, so ISA cards set by hand "
                  "and the kernel's own ports are unseen");
        Later();
    }
}

TEST_F(SystemFolder, AFileForRootOnlyNeedsRootRights)
{
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    // Mode 0 refuses the owner as well, so an ordinary user running the test gets the same refusal
    // as for a file kept for root.
    ASSERT_EQ(::chmod(Path("interrupts").c_str(), 0), 0);
    // Root passes over the mode bits and would read the table, so the refusal cannot be staged.
    if (::access(Path("interrupts").c_str(), R_OK) == 0)
        GTEST_SKIP() << "root reads any file";
    EXPECT_EQ(IrqStatus(check.Judge({ .Irq = 5 })).Whole, "IRQ5 could not be checked: /proc/interrupts is readable by root only");
}

// A FIFO in a table's place is never waited on: it is no table.
TEST_F(SystemFolder, AFifoIsNoTable)
{
    Write("ioports", kDesktopPorts);
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a reader
    // that waited would hang the test.
    ASSERT_EQ(::mkfifo(Path("interrupts").c_str(), 0600), 0);
    const TCardVerdict verdict = check.Judge({ .Address = 0x300, .Irq = 5 });
    EXPECT_EQ(IrqStatus(verdict).Whole, "IRQ5 could not be checked: /proc/interrupts could not be read");
    EXPECT_EQ(ReadSystemFile("interrupts").State, TFileState::Unreadable);
}

// A table past the limit is read to the last whole line before it.
TEST_F(SystemFolder, ALongFileIsCutAtALineEnd)
{
    Write("ioports", "0060-0060 : keyboard\n03f8-03ff : serial\n");
    // The lines are 21 and 19 bytes long, 40 together. A limit of 40 takes both; 39 loses just the
    // last newline, and the second line goes whole, since a half line could pass for a wrong range
    // or name. Within 10 bytes no line ends, so nothing is left.
    const struct {
        std::size_t limit;
        const char* text;
        bool cut;
    } cases[] = {
        { 1000, "0060-0060 : keyboard\n03f8-03ff : serial\n", false },
        { 40, "0060-0060 : keyboard\n03f8-03ff : serial\n", false },
        { 39, "0060-0060 : keyboard\n", true },
        { 30, "0060-0060 : keyboard\n", true },
        { 10, "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const TSystemFile file = ReadSystemFile("ioports", c.limit);
        // A cut file still counts as read, even with no text left; only Cut tells that something
        // is missing.
        EXPECT_EQ(file.State, TFileState::Read);
        EXPECT_EQ(file.Text, c.text);
        EXPECT_EQ(file.Cut, c.cut);
    }
}

std::string Repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Counts from 0, so "n" and ", " with a count of 3 give "n0, n1, n2, ", with the last separator
// kept.
std::string Numbered(std::string_view before, std::string_view after, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(before) + std::to_string(i) + std::string(after);
    return text;
}

// Bytes that a fixed seed makes; the same on every run.
std::string Noise(std::size_t size)
{
    std::string text(size, '\0');
    uint32_t state = 12345;
    for (char& c : text) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        state = state * 1103515245u + 12345u;
        // Takes bits 23 to 30 of the state, because the low bits of such a generator repeat after
        // a short period.
        c = static_cast<char>(state >> 23);
    }
    return text;
}

bool IsCleanUtf8(const std::string& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder's call is lazy: the conversion to QString does the decoding, while the temporary
    // bytes still live. It must come before hasError, which would otherwise have nothing to
    // report. A properly encoded U+FFFD is no error, so replaced bytes pass.
    const QString decoded = decoder(QByteArray::fromStdString(text));
    return !decoder.hasError()
        && std::none_of(decoded.begin(), decoded.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// What a finding says before its advice.
std::string Before(const std::string& text, std::string_view end = "; ")
{
    // Without the separator find gives npos and the whole text comes back.
    return text.substr(0, text.find(end));
}

// Files no kernel writes, each against both tables. The texts hold what the
// table lets the check see, in valid UTF-8 without control characters, and
// come back at once (the benchmark measures how fast).
TEST_F(SystemFolder, HostileTables)
{
    const std::string manyCounts = Repeated("1 ", 250'000);
    const struct {
        const char* name;
        std::string ports;
        std::string interrupts;
        const char* portsText;
        const char* irq4Text;
    } cases[] = {
        // The serial port lies past the cut, with nothing before it to show
        // that the rest lies beyond the card's ports.
        { "huge, the device past the cut",
            "0000-0cf7 : PCI Bus 0000:00\n" + Repeated("  0060-0060 : keyboard\n", 300'000) + "  03f8-03ff : serial\n",
            "  4:  1  XT-PIC  serial\n" + Repeated("LOC:  1  2  3  4  Local timer interrupts\n", 200'000),
            "No clash seen for the I/O range 3F0\u20133FF: /proc/ioports was too long to read whole",
            "IRQ4 is in use by serial" },
        { "binary", Noise(1 << 16), Noise(1 << 16), nullptr, nullptr },
        { "NULs", std::string("03f8-03ff : ser\0ial\n", 20), std::string("  4: 1 XT-PIC a\0b, c\n\0\0\0", 24),
            "3F0\u20133FF overlaps ser?ial (3F8\u20133FF)", "IRQ4 is in use by a?b, c" },
        { "invalid UTF-8", "03f8-03ff : caf\xc3\xa9\xff\n", "  4: 1 XT-PIC caf\xc3\xa9, \xff\xc3(\xed\xa0\x80\n",
            "3F0\u20133FF overlaps caf\u00e9\uFFFD (3F8\u20133FF)", "IRQ4 is in use by caf\u00e9, \uFFFD\uFFFD(\uFFFD\uFFFD\uFFFD" },
        { "1 MB lines", "03f8-03ff : " + std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, ' ') + "\n",
            "  4: " + manyCounts + "XT-PIC  serial" + std::string(1 << 20, ' ') + "\n" + std::string(1 << 20, ',') + "\n",
            nullptr, "IRQ4 is in use by serial" },
        // One range is one device, whatever the names.
        { "100,000 devices", Numbered("  03f8-03ff : dev", "\n", 100'000), Numbered("  4: 1 XT-PIC u", "\n", 100'000),
            "3F0\u20133FF overlaps dev0 (3F8\u20133FF)", "IRQ4 is in use by u0, u1, u2, u3, u4, u5, u6, u7 and 99992 more" },
        { "100,000 reservations", Numbered("  0300-03ff : pnp 00:", "\n", 100'000), "",
            "3F0\u20133FF overlaps pnp 00:0 (300\u20133FF)", "IRQ4 is free on this computer" },
        { "200,000 names on one line", "", "  4: 1 XT-PIC " + Numbered("n", ", ", 200'000) + "\n",
            "The I/O range 3F0\u20133FF is free on this computer",
            "IRQ4 is in use by n0, n1, n2, n3, n4, n5, n6, n7 and 199992 more" },
        { "backwards and overflowing",
            "03ff-03f8 : backwards\n0000000003f8-ffffffffff : too wide\nfffffffff-fffffffff : beyond\n"
            "03f8-03fe-03ff : two dashes\n03f8-03ff : serial\n",
            " -1: 0 IO-APIC 4-edge negative\n 4294967300: 0 IO-APIC 4-edge wraps\n 99999999999999999999: 0 XT-PIC big\n"
            " +4: 0 XT-PIC plus\n 0x4: 0 XT-PIC hex\n 4\n 4:\n",
            "3F0\u20133FF overlaps serial (3F8\u20133FF)", "IRQ4 is free on this computer" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ioports", c.ports);
        Write("interrupts", c.interrupts);
        // All cases share one check, so without this step a case would be judged by the tables of
        // the one before.
        Later();
        const TCardVerdict verdict = check.Judge({ .Address = 0x3F0, .Irq = 4 });
        for (const TStatusText& text : { PortStatus(verdict), IrqStatus(verdict) }) {
            EXPECT_TRUE(IsCleanUtf8(text.Short)) << text.Short;
            EXPECT_TRUE(IsCleanUtf8(text.Whole)) << text.Whole;
        }
        // The names in the claims are tested too, since a caller may show them without the
        // finished texts.
        for (const TPortClaim& claim : verdict.PortClashes)
            EXPECT_TRUE(IsCleanUtf8(claim.Name));
        if (c.portsText) {
            EXPECT_EQ(Before(PortStatus(verdict).Whole), c.portsText);
        }
        if (c.irq4Text) {
            EXPECT_EQ(Before(IrqStatus(verdict).Whole), c.irq4Text);
        }
    }

    // A name far longer than any driver's is shortened.
    Write("ioports", cases[4].ports);
    // The index 4 picks the case with the 1 MB lines, so a case added ahead of it would shift
    // this.
    Later();
    const TCardVerdict longName = check.Judge({ .Address = 0x3F0 });
    // Stops the test here if the claim is missing, as the next line would index an empty vector.
    ASSERT_EQ(longName.PortClashes.size(), 1u);
    // Of the 1,048,576 letters 200 are kept, followed by one ellipsis that marks the cut.
    EXPECT_EQ(longName.PortClashes[0].Name, std::string(200, 'x') + "\u2026");
}

} // namespace
