// The conflict check on the tables of several kinds of machine, as root and
// as a user without administrator rights, against the verdicts a careful
// reader of the same tables gives: which devices hold the card's range,
// which use its line, and whether all could be seen.

#include "sysinfo/conflict_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::filesystem::path kMachines = SYSINFO_MACHINES;

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string ClashNames(const TCardVerdict& verdict)
{
    std::vector<std::string> names;
    for (const TPortClaim& claim : verdict.PortClashes)
        names.push_back(claim.Name);
    return Joined(names);
}

std::string LineUsers(const TCardVerdict& verdict)
{
    std::vector<std::string> users = verdict.IrqUsers;
    users.insert(users.end(), verdict.ViaIrq9.begin(), verdict.ViaIrq9.end());
    return Joined(users);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// /proc/ioports as a user without administrator rights reads it.
std::string Hidden(const std::string& ports)
{
    std::string text;
    std::size_t at = 0;
    while (at < ports.size()) {
        const std::size_t end = std::min(ports.find('\n', at), ports.size());
        std::string line = ports.substr(at, end - at);
        at = end + 1;
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t colon = line.find(" : ");
        if (indent != std::string::npos && colon != std::string::npos)
            line = line.substr(0, indent) + "0000-0000" + line.substr(colon);
        text += line + "\n";
    }
    return text;
}

// A 384-processor server with NVMe queues: a 6.5 MB interrupt table whose
// legacy lines come first, and pins 0 to 23 of its later IO-APICs numbered
// from 24 on.
std::string ManyCoreInterrupts()
{
    constexpr int kCpus = 384;
    std::string counts;
    for (int cpu = 0; cpu < kCpus; ++cpu)
        counts += "          0";
    std::string text;
    for (int cpu = 0; cpu < kCpus; ++cpu)
        text += "     CPU" + std::to_string(cpu);
    text += "\n";
    const auto row = [&](int irq, const std::string& rest) {
        text += (irq < 10 ? "   " : irq < 100 ? "  " : irq < 1000 ? " " : "") + std::to_string(irq) + ":" + counts + "  " + rest + "\n";
    };
    row(0, "IR-IO-APIC    2-edge      timer");
    row(4, "IR-IO-APIC    4-edge      ttyS0");
    row(8, "IR-IO-APIC    8-edge      rtc0");
    row(9, "IR-IO-APIC    9-fasteoi   acpi");
    row(24, "IR-IO-APIC    3-fasteoi   pciehp");
    row(28, "IR-IO-APIC    4-fasteoi   eth0");
    row(31, "IR-IO-APIC    7-fasteoi   PCIe PME, pciehp");
    row(45, "IR-IO-APIC   12-fasteoi   ipmi_si");
    for (int queue = 0; text.size() < (6u << 20) + (1u << 19); ++queue)
        row(100 + queue, "IR-PCI-MSI 524288" + std::to_string(queue) + "-edge      nvme0q" + std::to_string(queue));
    text += " NMI:" + counts + "   Non-maskable interrupts\n";
    text += " LOC:" + counts + "   Local timer interrupts\n";
    return text;
}

constexpr const char* kServerPorts = "0000-0cf7 : PCI Bus 0000:00\n  0000-001f : dma1\n  0060-0060 : keyboard\n"
                                     "  03f8-03ff : serial\n0cf8-0cff : PCI conf1\n0d00-ffff : PCI Bus 0000:00\n";

class Machines : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("machines_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "server");
        Write(m_folder / "server/ioports", kServerPorts);
        Write(m_folder / "server/interrupts", ManyCoreInterrupts());
    }
    void TearDown() override
    {
        ::unsetenv("SETTINGS_PROC_DIR");
        ::unsetenv("SETTINGS_SYS_DIR");
        std::filesystem::remove_all(m_folder);
    }

    // The machine's tables as the check reads them, with its sysfs tree if
    // it has one; for a user, /proc/ioports shows zeros.
    TSystemClaims Read(const std::string& machine, bool user)
    {
        std::filesystem::path proc = machine == "server" ? m_folder / "server" : kMachines / machine;
        const std::filesystem::path sys = kMachines / machine / "sys";
        if (user) {
            const std::filesystem::path hidden = m_folder / ("user_" + machine);
            std::filesystem::create_directories(hidden);
            Write(hidden / "ioports", Hidden(ReadAll(proc / "ioports")));
            std::filesystem::copy_file(proc / "interrupts", hidden / "interrupts",
                std::filesystem::copy_options::overwrite_existing);
            proc = hidden;
        }
        ::setenv("SETTINGS_PROC_DIR", proc.c_str(), 1);
        if (std::filesystem::exists(sys))
            ::setenv("SETTINGS_SYS_DIR", sys.c_str(), 1);
        else
            ::unsetenv("SETTINGS_SYS_DIR");
        return ReadSystemClaims();
    }

    std::filesystem::path m_folder;
};

TEST_F(Machines, VerdictsOfACarefulReader)
{
    const struct {
        const char* machine;
        bool user;
        int32_t base;
        bool bits120;
        int irq;
        const char* ports;
        const char* users;
        bool complete;
    } cases[] = {
        // A desktop of 2009: both serial ports idle, so only sysfs tells
        // their lines; a floppy controller idle on IRQ6; legacy IDE ports.
        { "desktop_2009", false, 0x2F0, false, 3, "ttyS1", "ttyS1", true },
        { "desktop_2009", false, 0x3F0, false, 4,
            "floppy controller pnp 00:03, ata_piix, floppy DIR, ttyS0", "ttyS0", true },
        { "desktop_2009", false, 0x300, false, 6, "", "floppy controller pnp 00:03", true },
        { "desktop_2009", false, 0x370, false, 7, "ata_piix, parallel port pnp 00:06", "parport0", true },
        // The hardware monitor sits inside the board's reservation, which is
        // taken as a whole.
        { "desktop_2009", false, 0x230, false, 5, "pnp 00:02", "", true },
        { "desktop_2009", false, 0x220, true, 10, "pnp 00:02", "", true },
        // The graphics card decodes the VGA ports, the monochrome ones too.
        { "desktop_2009", false, 0x3B0, false, 2, "VGA ports of the graphics card 0000:01:00.0", "acpi", true },
        { "desktop_2009", false, 0x3C0, true, 11, "VGA ports of the graphics card 0000:01:00.0", "", true },
        // COM3's slot has no UART, and the firmware has switched its PNP
        // device off.
        { "desktop_2009", false, 0x3E0, false, 14, "", "ata_piix", true },
        // Without root: what every user may read, and a clash seen is a clash.
        { "desktop_2009", true, 0x230, false, 3, "pnp 00:02", "ttyS1", false },
        { "desktop_2009", true, 0x370, false, 7, "ata_piix 0000:00:1f.2, parallel port pnp 00:06", "parport0", false },
        { "desktop_2009", true, 0x300, false, 5, "", "", false },
        { "desktop_2009", true, 0x3B0, false, 0, "VGA ports of the graphics card 0000:01:00.0", "", false },
        // A desktop of today: the root bus routes 3B0-3DF to the graphics
        // card; the sensor chip sits in the board's reservation.
        { "typical_pc", false, 0x3B0, false, 12, "VGA ports of the graphics card", "i8042", true },
        { "typical_pc", false, 0x3D0, false, 14, "VGA ports of the graphics card", "INT3450:00", true },
        { "typical_pc", false, 0x290, false, 7, "pnp 00:05", "", true },
        { "typical_pc", false, 0x300, true, 15, "", "", true },
        { "typical_pc", false, 0x3F0, false, 4, "serial", "", true },
        // A laptop: the framebuffer's claim sits in the VGA window.
        { "acpi_laptop", false, 0x3B0, false, 2, "VGA ports of the graphics card", "acpi", true },
        { "acpi_laptop", false, 0x3C0, false, 14, "VGA ports of the graphics card", "INT34C5:00", true },
        { "acpi_laptop", false, 0x200, false, 5, "", "", true },
        { "acpi_laptop", false, 0x300, false, 11, "", "", true },
        // A virtual machine that numbers its legacy devices past the pins.
        { "virtual_machine", false, 0x3F0, false, 4, "ata_piix, ttyS0", "ttyS0", true },
        { "virtual_machine", false, 0x170, false, 15, "ata_piix", "ata_piix", true },
        { "virtual_machine", false, 0x2F0, false, 3, "", "", true },
        { "virtual_machine", true, 0x3F0, false, 4, "ttyS0", "ttyS0", false },
        // An old kernel on a pair of interrupt controllers.
        { "xt_pic", false, 0x220, false, 5, "soundblaster", "usb-uhci", true },
        { "xt_pic", false, 0x370, false, 2, "ide1, parport0", "", true },
        // Its VGA console runs on a VGA card, which decodes the monochrome
        // ports too.
        { "xt_pic", false, 0x3B0, false, 3, "VGA ports of the graphics card", "", true },
        // A server: later IO-APICs' pins are no ISA lines, and the long
        // table's tail of message-signalled queues cannot matter.
        { "server", false, 0x300, false, 7, "", "", true },
        { "server", false, 0x300, false, 4, "", "ttyS0", true },
        { "server", false, 0x300, false, 3, "", "", true },
        { "server", false, 0x300, false, 12, "", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + (c.user ? " as a user" : "") + " at " + HexText(c.base)
            + (c.bits120 ? " (120 bits)" : "") + " IRQ" + std::to_string(c.irq));
        const TSystemClaims claims = Read(c.machine, c.user);
        const TBitWidth bits = c.bits120 ? bw120Bits : bw96Bits;
        const TCardVerdict verdict = JudgeCard(claims, { .Address = c.base, .BitWidth = bits, .Irq = c.irq });
        EXPECT_EQ(ClashNames(verdict), c.ports);
        EXPECT_EQ(LineUsers(verdict), c.users);
        EXPECT_EQ(verdict.Complete(), c.complete);
        // Every free setting offered is free.
        for (const int32_t base : verdict.FreeBases) {
            EXPECT_FALSE(JudgeCard(claims, { .Address = base, .BitWidth = bits }).PortClash()) << HexText(base);
        }
    }
}

} // namespace
