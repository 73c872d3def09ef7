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

TEST(IoPorts, OnlyTheInnermostRangesAreDevices)
{
    const TPortTable table = ParseIoPorts(kDesktopPorts);
    EXPECT_FALSE(table.Hidden);
    std::vector<std::string> names;
    for (const TPortRange& device : table.Devices)
        names.push_back(device.Name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "dma1", "pic1", "timer0", "keyboard", "keyboard", "rtc0", "ata_piix", "serial",
            "ata_piix", "vga+", "floppy", "floppy", "serial", "PCI conf1", "ACPI PM1a_EVT_BLK" }));
    EXPECT_EQ(table.Devices.back(), (TPortRange { 0x1000, 0x1003, "ACPI PM1a_EVT_BLK" }));
}

TEST(IoPorts, OverlapsOfTheCardsRange)
{
    const TPortTable table = ParseIoPorts(kDesktopPorts);
    const struct {
        uint32_t first, last;
        const char* text;
    } cases[] = {
        { 0x3F0, 0x3FF, "3F0\u20133FF overlaps floppy (3F2), floppy (3F4\u20133F5), serial (3F8\u20133FF)" },
        { 0x2F0, 0x2FF, "2F0\u20132FF overlaps serial (2F8\u20132FF)" },
        // Only the bus window covers it: no conflict.
        { 0x300, 0x31F, "" },
        // The controller's own entry is not named, its driver's is.
        { 0x170, 0x17F, "170\u201317F overlaps ata_piix (170\u2013177)" },
        // Ranges touch at their ends only when they share a port.
        { 0x3E0, 0x3F1, "" },
        { 0x360, 0x37F, "360\u201337F overlaps ata_piix (376)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortText({ c.first, c.last, OverlappingDevices(table, c.first, c.last), TTableSight::Seen, false }), c.text);
}

TEST(IoPorts, ZerosMeanHiddenAndDamagedLinesAreSkipped)
{
    const TPortTable hidden = ParseIoPorts(kHiddenPorts);
    EXPECT_TRUE(hidden.Hidden);
    EXPECT_TRUE(hidden.Devices.empty());

    const TPortTable damaged = ParseIoPorts("0000-001f dma1\n"
                                            "03f8-03ff : serial\r\n"
                                            "zz-03ff : bad digits\n"
                                            "0400-03ff : backwards\n"
                                            "ffffffffff-ffffffffff : too wide\n"
                                            "  \n"
                                            "0060-0060 : keyboard");
    EXPECT_FALSE(damaged.Hidden);
    EXPECT_EQ(damaged.Devices,
        (std::vector<TPortRange> { { 0x3F8, 0x3FF, "serial" }, { 0x60, 0x60, "keyboard" } }));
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
    EXPECT_EQ(IrqText({ 11, table.Users[11], {}, TTableSight::Seen, false }), "IRQ11 is in use by uhci_hcd:usb1, eth0");
    EXPECT_EQ(IrqText({ 5, {}, {}, TTableSight::Seen, false }), "");

    EXPECT_EQ(ParseInterrupts("  5:  1  IO-APIC  5-edge  b, a, b ,a,, c\n 21: 0 IO-APIC 5-fasteoi c, d\n").Users[5],
        (std::vector<std::string> { "b", "a", "c", "d" }));
}

// The whole check, through the files of three kinds of machine, for each
// IRQ the card offers.
TEST(Interrupts, LegacyLinesOfRealMachines)
{
    const struct {
        const char* machine;
        int irq;
        const char* text;
    } cases[] = {
        // The timer sits on pin 2 but is line 0; the bus's IRQ2 arrives as
        // IRQ9, where ACPI is.
        { "typical_pc", 2, "IRQ2 (IRQ9 on AT computers) is in use by acpi" },
        { "typical_pc", 3, "" },
        { "typical_pc", 4, "" },
        { "typical_pc", 12, "IRQ12 is in use by i8042" },
        { "typical_pc", 14, "IRQ14 is in use by INT3450:00" },
        // Message-signalled interrupts and IO-APIC pins of 16 and up reach
        // no legacy line, whatever their number.
        { "typical_pc", 15, "" },
        { "typical_pc", 7, "" },
        // Legacy devices numbered from 24 up: their pins are the lines.
        { "virtual_machine", 2, "IRQ2 (IRQ9 on AT computers) is in use by acpi" },
        { "virtual_machine", 4, "IRQ4 is in use by ttyS0" },
        { "virtual_machine", 10, "IRQ10 is in use by virtio0" },
        { "virtual_machine", 11, "IRQ11 is in use by virtio1, uhci_hcd:usb1" },
        { "virtual_machine", 15, "IRQ15 is in use by ata_piix" },
        { "virtual_machine", 5, "" },
        { "virtual_machine", 3, "" },
        // Line 2 is the controllers' cascade, which carries IRQ2 to line 9;
        // line 9 is free, so IRQ2 is free.
        { "xt_pic", 2, "" },
        { "xt_pic", 4, "IRQ4 is in use by serial" },
        { "xt_pic", 5, "IRQ5 is in use by usb-uhci" },
        { "xt_pic", 12, "IRQ12 is in use by PS/2 Mouse" },
        { "xt_pic", 3, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " IRQ" + std::to_string(c.irq));
        ::setenv("SETTINGS_PROC_DIR", (std::string(SYSINFO_MACHINES "/") + c.machine).c_str(), 1);
        TConflictCheck check;
        const TIrqCheck irq = check.CheckIrq(c.irq);
        EXPECT_EQ(irq.Sight, TTableSight::Seen);
        EXPECT_EQ(IrqText(irq), c.text);
    }
    ::unsetenv("SETTINGS_PROC_DIR");
}

// --- Reading the files ------------------------------------------------------

class SystemFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("sysinfo_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("SETTINGS_PROC_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SETTINGS_PROC_DIR");
        std::filesystem::remove_all(m_folder);
    }
    void Write(const char* name, std::string_view text)
    {
        std::ofstream(m_folder / name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    std::filesystem::path Path(const char* name) const { return m_folder / name; }
    // Moves the check's clock past the time a table is kept.
    void Later() { now += TConflictCheck::kTableLifetime; }

    std::chrono::steady_clock::time_point now {};
    TConflictCheck check { [this] { return now; } };

private:
    std::filesystem::path m_folder;
};

// A run of checks reads the table once; a table read a while ago is read
// again, so a device that appears while the program runs is seen.
TEST_F(SystemFolder, ATableIsKeptForAMomentOnly)
{
    Write("ioports", kDesktopPorts);
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "2F0\u20132FF overlaps serial (2F8\u20132FF)");
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "");

    std::filesystem::remove(Path("ioports"));
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n  5:  1  IO-APIC  5-edge  snd\n");
    now += TConflictCheck::kTableLifetime / 2;
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "2F0\u20132FF overlaps serial (2F8\u20132FF)");
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "");

    Later();
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "The conflict check cannot read /proc/ioports");
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "IRQ5 is in use by snd");
    Write("ioports", "0000-0cf7 : PCI Bus 0000:00\n  0060-0060 : keyboard\n");
    Later();
    EXPECT_EQ(PortText(check.CheckPorts(0x2F0, 0x2FF)), "");
}

// An empty text is "checked, nothing clashes" and nothing else: a check that
// cannot look says so at every try.
TEST_F(SystemFolder, ACheckThatCannotSeeSaysSoEveryTime)
{
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PortText(check.CheckPorts(0x300, 0x30F)), "The conflict check cannot read /proc/ioports");
        EXPECT_EQ(IrqText(check.CheckIrq(5)), "The conflict check cannot read /proc/interrupts");
        Later();
    }

    Write("ioports", kHiddenPorts);
    for (const uint32_t base : { 0x300u, 0x3F0u, 0x300u }) {
        const TPortCheck ports = check.CheckPorts(base, base + 15);
        EXPECT_EQ(ports.Sight, TTableSight::NeedsRoot);
        EXPECT_EQ(PortText(ports), "The conflict check needs root rights to read /proc/ioports");
        Later();
    }
}

TEST_F(SystemFolder, AFileForRootOnlyNeedsRootRights)
{
    Write("interrupts", "  4:  512  IO-APIC  4-edge  ttyS0\n");
    ASSERT_EQ(::chmod(Path("interrupts").c_str(), 0), 0);
    if (::access(Path("interrupts").c_str(), R_OK) == 0)
        GTEST_SKIP() << "root reads any file";
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "The conflict check needs root rights to read /proc/interrupts");
}

// A table past the limit is read to the last whole line before it.
TEST_F(SystemFolder, ALongFileIsCutAtALineEnd)
{
    Write("ioports", "0060-0060 : keyboard\n03f8-03ff : serial\n");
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
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 23);
    }
    return text;
}

bool IsCleanUtf8(const std::string& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(QByteArray::fromStdString(text));
    return !decoder.hasError()
        && std::none_of(decoded.begin(), decoded.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Files no kernel writes, each against both tables. The texts hold what the
// table lets the check see, in valid UTF-8 without control characters, and
// come back at once (the benchmark measures how fast).
TEST_F(SystemFolder, HostileTables)
{
    const std::string kCutPorts = " (only the first 4 MB of /proc/ioports checked)";
    const std::string kCutInterrupts = " (only the first 4 MB of /proc/interrupts checked)";
    const std::string manyCounts = Repeated("1 ", 250'000);
    const struct {
        const char* name;
        std::string ports;
        std::string interrupts;
        const char* portsText;
        const char* irq4Text;
    } cases[] = {
        { "huge, the device past the cut",
            "0000-0cf7 : PCI Bus 0000:00\n" + Repeated("  0060-0060 : keyboard\n", 300'000) + "  03f8-03ff : serial\n",
            "  4:  1  XT-PIC  serial\n" + Repeated("LOC:  1  2  3  4  Local timer interrupts\n", 200'000)
                + "  5:  1  XT-PIC  late\n",
            "No clash in the first 4 MB of /proc/ioports; the rest was not checked", nullptr },
        { "binary", Noise(1 << 16), Noise(1 << 16), nullptr, nullptr },
        { "NULs", std::string("03f8-03ff : ser\0ial\n", 20), std::string("  4: 1 XT-PIC a\0b, c\n\0\0\0", 24),
            "3F0\u20133FF overlaps ser?ial (3F8\u20133FF)", "IRQ4 is in use by a?b, c" },
        { "invalid UTF-8", "03f8-03ff : caf\xc3\xa9\xff\n", "  4: 1 XT-PIC caf\xc3\xa9, \xff\xc3(\xed\xa0\x80\n",
            "3F0\u20133FF overlaps caf\u00e9\uFFFD (3F8\u20133FF)", "IRQ4 is in use by caf\u00e9, \uFFFD\uFFFD(\uFFFD\uFFFD\uFFFD" },
        { "1 MB lines", "03f8-03ff : " + std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, ' ') + "\n",
            "  4: " + manyCounts + "XT-PIC  serial" + std::string(1 << 20, ' ') + "\n" + std::string(1 << 20, ',') + "\n",
            nullptr, "IRQ4 is in use by serial" },
        { "100,000 devices", Numbered("  03f8-03ff : dev", "\n", 100'000), Numbered("  4: 1 XT-PIC u", "\n", 100'000),
            "3F0\u20133FF overlaps dev0 (3F8\u20133FF), dev1 (3F8\u20133FF), dev2 (3F8\u20133FF), dev3 (3F8\u20133FF), "
            "dev4 (3F8\u20133FF), dev5 (3F8\u20133FF), dev6 (3F8\u20133FF), dev7 (3F8\u20133FF) and 99992 more",
            "IRQ4 is in use by u0, u1, u2, u3, u4, u5, u6, u7 and 99992 more" },
        { "200,000 names on one line", "", "  4: 1 XT-PIC " + Numbered("n", ", ", 200'000) + "\n", "",
            "IRQ4 is in use by n0, n1, n2, n3, n4, n5, n6, n7 and 199992 more" },
        { "backwards and overflowing",
            "03ff-03f8 : backwards\n0000000003f8-ffffffffff : too wide\nfffffffff-fffffffff : beyond\n"
            "03f8-03fe-03ff : two dashes\n03f8-03ff : serial\n",
            " -1: 0 IO-APIC 4-edge negative\n 4294967300: 0 IO-APIC 4-edge wraps\n 99999999999999999999: 0 XT-PIC big\n"
            " +4: 0 XT-PIC plus\n 0x4: 0 XT-PIC hex\n 4\n 4:\n",
            "3F0\u20133FF overlaps serial (3F8\u20133FF)", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ioports", c.ports);
        Write("interrupts", c.interrupts);
        Later();
        const TPortCheck ports = check.CheckPorts(0x3F0, 0x3FF);
        const std::string portsText = PortText(ports);
        EXPECT_TRUE(IsCleanUtf8(portsText)) << portsText;
        for (const TPortRange& device : ports.Clashes)
            EXPECT_TRUE(IsCleanUtf8(device.Name));
        if (c.portsText) {
            EXPECT_EQ(portsText, c.portsText);
        }
        const TIrqCheck irq4 = check.CheckIrq(4);
        const std::string irq4Text = IrqText(irq4);
        EXPECT_TRUE(IsCleanUtf8(irq4Text)) << irq4Text;
        if (c.irq4Text) {
            EXPECT_EQ(irq4Text, c.irq4Text);
        }
    }

    // What was cut away is never seen; what came before the cut is.
    Write("ioports", cases[0].ports);
    Write("interrupts", cases[0].interrupts);
    Later();
    const TPortCheck keyboard = check.CheckPorts(0x60, 0x6F);
    EXPECT_TRUE(keyboard.Cut);
    EXPECT_TRUE(PortText(keyboard).ends_with("more" + kCutPorts)) << PortText(keyboard).substr(0, 200);
    EXPECT_EQ(IrqText(check.CheckIrq(4)), "IRQ4 is in use by serial" + kCutInterrupts);
    EXPECT_EQ(IrqText(check.CheckIrq(5)), "No clash in the first 4 MB of /proc/interrupts; the rest was not checked");

    // A name far longer than any driver's is shortened.
    Write("ioports", cases[4].ports);
    Later();
    const TPortCheck longName = check.CheckPorts(0x3F0, 0x3FF);
    ASSERT_EQ(longName.Clashes.size(), 1u);
    EXPECT_EQ(longName.Clashes[0].Name, std::string(200, 'x') + "\u2026");
}

} // namespace
