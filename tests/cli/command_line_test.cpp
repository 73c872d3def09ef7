// The command line as a terminal user and a script meet it: the real
// program run with options and no display, its output, messages and exit
// statuses, the sheet it writes against the window's, and the conflict
// check against fixture tables.

#include "cli/command_line.h"

#include "cli/terminal_text.h"

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "sheet/settings_sheet.h"
#include "board/radio_panel.h"
#include "tests/app/user_input.h"
#include "tests/card/address_cases.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun {
    int Status { -1 };
    std::string Out;
    std::string Err;
};

// The program with no display at all, in a UTF-8 locale unless another is
// given, and the conflict check reading the given folder in place of /proc;
// its standard output goes to `output` when that is given.
TRun RunProgram(const QStringList& arguments, const QString& procDir = SETTINGS_TEST_PROC, const QString& folder = {},
    const QString& output = {}, const QString& locale = "C.UTF-8")
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(name);
    environment.insert("SETTINGS_PROC_DIR", procDir);
    environment.insert("LC_ALL", locale);
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(SETTINGS_PROGRAM, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), process.readAllStandardOutput().toStdString(),
        process.readAllStandardError().toStdString() };
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The same table the window's sheet tests type into the address box.
TEST(CommandLine, SwitchesWordedAsTheSheetWordsThem)
{
    for (const address_cases::TAddressCase& c : address_cases::kCases) {
        SCOPED_TRACE(c.Given);
        const TRun run = RunProgram({ "--address", c.Given, "--bits", c.Bits120 ? "120" : "96", "--switches" });
        EXPECT_EQ(run.Status, kExitSuccess);
        EXPECT_EQ(run.Err, "");
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string("Base Address: ") + c.Choice);
        EXPECT_EQ(lines[1], std::string("Switches: ") + c.Switches);
    }
    // The bank drawn upright: 2F0's A8 alone is turned on, its knob up.
    const TRun run = RunProgram({ "--address", "2F0", "--switches" });
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "  ON |  |##|  |  |  |  |");
    EXPECT_EQ(lines[5], "     |##|  |##|##|##|##|");
    EXPECT_EQ(lines[7], "      A9 A8 A7 A6 A5 A4");
}

TEST(CommandLine, TakesEveryFormTheLists)
{
    struct Case {
        std::vector<std::string> Arguments;
        TCardSettings Settings;
    };
    const std::vector<Case> cases {
        { {}, {} },
        { { "--address=2F8h", "--bits=120" }, { .Address = 0x2F8, .BitWidth = bw120Bits } },
        { { "--address", "0X2f8" }, { .Address = 0x2F8 } },
        { { "--irq", "IRQ 15" }, { .Irq = 15 } },
        { { "--irq", "2", "--irq", "none" }, { .Irq = 0 } },
        { { "--buffer", "Always Enabled", "--interrupt", "always-enabled" },
            { .Buffer = bcAlwaysEnabled, .Interrupt = icAlwaysEnabled } },
        { { "--buffer", "software_tristated", "--interrupt", "DISABLED" }, { .Interrupt = icDisabled } },
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        arguments.push_back("--switches");
        const TCommandLine line = ParseCommandLine(arguments);
        SCOPED_TRACE(arguments.front());
        EXPECT_EQ(line.Error, "");
        EXPECT_TRUE(line.Settings == c.Settings);
    }
}

// Help, version and every wrong use need no display; a wrong use is one
// line naming what is wrong and what is accepted, then where to read more,
// nothing on standard output, status 2.
TEST(CommandLine, UsageErrorsAndTheirStatus)
{
    struct Case {
        QStringList Arguments;
        int Status;
        const char* Out;
        const char* Err;
    };
    const std::vector<Case> cases {
        { { "--help" }, kExitSuccess, "Usage: dpx508-settings [OPTION]...", "" },
        { { "-h" }, kExitSuccess, "Usage: dpx508-settings [OPTION]...", "" },
        { { "--version" }, kExitSuccess, "dpx508-settings 1.0", "" },
        { { "--frobnicate" }, kExitUsage, "", "dpx508-settings: unknown option '--frobnicate'" },
        { { "card.pdf" }, kExitUsage, "", "dpx508-settings: unexpected argument 'card.pdf'" },
        { { "--address", "3F8", "--switches" }, kExitUsage, "",
            "dpx508-settings: option '--address' does not take '3F8': give a hexadecimal address from 100 to 3F0, such "
            "as 2F8, 0x2f8 or 2F8h" },
        { { "--address", "2G8", "--switches" }, kExitUsage, "", "does not take '2G8'" },
        { { "--address", "F8", "--switches" }, kExitUsage, "", "does not take 'F8'" },
        { { "--bits", "64", "--switches" }, kExitUsage, "", "give 96 or 120" },
        { { "--irq", "9", "--switches" }, kExitUsage, "", "give none, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14 or 15" },
        { { "--buffer", "on", "--switches" }, kExitUsage, "", "give software-tristated or always-enabled" },
        { { "--interrupt", "", "--switches" }, kExitUsage, "", "give disabled, programmable or always-enabled" },
        { { "--sheet", "card.jpg" }, kExitUsage, "", "give a file name ending in .pdf or .png" },
        { { "--sheet", "card.pdf", "--paper", "a3" }, kExitUsage, "", "give a4 or letter" },
        { { "--switches", "--bits" }, kExitUsage, "", "option '--bits' needs a value: 96 or 120" },
        { { "--switches", "--check=yes" }, kExitUsage, "", "option '--check' takes no value" },
        { { "--json", "--switches" }, kExitUsage, "", "option '--json' goes with '--check'" },
        // Standard output under --json is JSON alone.
        { { "--switches", "--check", "--json" }, kExitUsage, "",
            "option '--switches' has no JSON form: give it without '--json'" },
        { { "--paper", "a4", "--switches" }, kExitUsage, "", "option '--paper' goes with '--sheet FILE'" },
        { { "--irq", "5" }, kExitUsage, "", "nothing to do" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TRun run = RunProgram(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_TRUE(run.Out.starts_with(c.Out)) << run.Out;
        if (c.Status == kExitSuccess) {
            EXPECT_NE(run.Out, "");
            EXPECT_EQ(run.Err, "");
            continue;
        }
        EXPECT_EQ(run.Out, "");
        const std::vector<std::string> lines = Lines(run.Err);
        ASSERT_EQ(lines.size(), 2u) << run.Err;
        EXPECT_NE(lines[0].find(c.Err), std::string::npos) << run.Err;
        EXPECT_EQ(lines[1], "Try 'dpx508-settings --help' for more information.");
    }
}

// Output that cannot be written (a full disk) is never a success, not even
// for the help or a check that could not see; a clash found keeps its own
// status.
TEST(CommandLine, OutputThatCannotBeWrittenFails)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const QString proc = SETTINGS_TEST_PROC, hidden = SETTINGS_TEST_HIDDEN_PROC;
    struct Case {
        QStringList Arguments;
        QString Proc;
        int Status;
    };
    const std::vector<Case> cases {
        { { "--help" }, proc, kExitNotSaved },
        { { "--version" }, proc, kExitNotSaved },
        { { "--switches" }, proc, kExitNotSaved },
        { { "--address", "300", "--check", "--json" }, hidden, kExitNotSaved },
        { { "--address", "3F0", "--irq", "4", "--check", "--json" }, proc, kExitClash },
    };
    for (const auto& [arguments, where, status] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const TRun run = RunProgram(arguments, where, {}, "/dev/full");
        EXPECT_EQ(run.Status, status);
        EXPECT_NE(run.Err.find("dpx508-settings: standard output: "), std::string::npos) << run.Err;
    }
}

// Clashes one per line on standard output, with the nearest free settings,
// and status 1; a check that cannot see says what it saw on standard output,
// why it could not see on standard error, and ends with status 3, unless it
// did find a clash; a free range and line print nothing.
TEST(CommandLine, ChecksThisComputer)
{
    const QString hidden = SETTINGS_TEST_HIDDEN_PROC;
    const std::string freeLines = "; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15\n";
    const std::string rootOnly = "dpx508-settings: /proc/ioports shows its addresses to root only, so ISA cards set "
                                 "by hand and the kernel's own ports are unseen\n";
    struct Case {
        QStringList Arguments;
        QString Proc;
        int Status;
        std::string Out;
        std::string Err;
    };
    const std::vector<Case> cases {
        { { "--address", "3F0", "--irq", "4", "--check" }, SETTINGS_TEST_PROC, kExitClash,
            "3F0\u2013""3FF overlaps serial (3F8\u2013""3FF); the nearest free base address is 3E0\n"
            "IRQ4 is in use by ttyS0" + freeLines, "" },
        { { "--address", "2F8", "--irq", "2", "--check" }, SETTINGS_TEST_PROC, kExitClash,
            "2F0\u2013""2FF overlaps serial (2F8\u2013""2FF); the nearest free base address is 2E0\n"
            "IRQ2 (IRQ9 on AT computers) is in use by acpi" + freeLines, "" },
        { { "--address", "300", "--irq", "5", "--check" }, SETTINGS_TEST_PROC, kExitSuccess, "", "" },
        { { "--address", "300", "--check" }, hidden, kExitCannotSee, "",
            "dpx508-settings: The I/O range 300\u2013""30F could not be checked: " + rootOnly.substr(17) },
        { { "--address", "300", "--irq", "4", "--check" }, hidden, kExitClash, "IRQ4 is in use by ttyS0" + freeLines,
            "dpx508-settings: The I/O range 300\u2013""30F could not be checked: " + rootOnly.substr(17) },
        { { "--irq", "5", "--check" }, "/nonexistent", kExitCannotSee, "",
            "dpx508-settings: The I/O range 200\u2013""20F could not be checked: /proc/ioports could not be read\n"
            "dpx508-settings: IRQ5 could not be checked: /proc/interrupts could not be read\n" },
        // Every base the switches can set whose range is free, as runs.
        { { "--free" }, SETTINGS_TEST_PROC, kExitSuccess,
            "Free base addresses at 96 bits: 100\u20131F0, 210\u20132E0, 300\u2013""360, 380\u20133E0\n"
            "Free IRQ lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15\n", "" },
        { { "--free", "--bits", "120" }, SETTINGS_TEST_PROC, kExitSuccess,
            "Free base addresses at 120 bits: 100\u20131E0, 220\u20132C0, 300\u2013""340, 380\u20133C0\n"
            "Free IRQ lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15\n", "" },
        { { "--free" }, hidden, kExitCannotSee, "Free IRQ lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15\n",
            "dpx508-settings: No base address can be offered as free: " + rootOnly.substr(17) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString() + " in " + c.Proc.toStdString());
        const TRun run = RunProgram(c.Arguments, c.Proc);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
}

TEST(CommandLine, ChecksForScriptsInJson)
{
    const TRun run = RunProgram({ "--address", "2F8", "--bits", "120", "--irq", "2", "--check", "--json" });
    EXPECT_EQ(run.Status, kExitClash);
    EXPECT_EQ(run.Out,
        "{\"address\":\"2F8\",\"bits\":120,\"range\":{\"first\":\"2E0\",\"last\":\"2FF\",\"bytes\":32},\"irq\":2,"
        "\"clashes\":[{\"kind\":\"ports\",\"device\":\"serial\",\"first\":\"2F8\",\"last\":\"2FF\",\"inside\":[]},"
        "{\"kind\":\"irq\",\"device\":\"acpi\",\"line\":9}],"
        "\"rights\":{\"ioports\":\"seen\",\"interrupts\":\"seen\"},"
        "\"free\":{\"addresses\":[\"100\",\"120\",\"140\",\"160\",\"180\",\"1A0\",\"1C0\",\"1E0\",\"220\",\"240\","
        "\"260\",\"280\",\"2A0\",\"2C0\",\"300\",\"320\",\"340\",\"380\",\"3A0\",\"3C0\"],"
        "\"irqs\":[3,5,6,7,10,11,14,15],\"complete\":true},"
        "\"sources\":[{\"path\":\"/proc/ioports\",\"state\":\"seen\",\"cut\":false},"
        "{\"path\":\"/proc/interrupts\",\"state\":\"seen\",\"cut\":false}],\"complete\":true}\n");

    const TRun blind = RunProgram({ "--address", "300", "--check", "--json" }, SETTINGS_TEST_HIDDEN_PROC);
    EXPECT_EQ(blind.Status, kExitCannotSee);
    EXPECT_NE(blind.Out.find("\"irq\":null,\"clashes\":[],\"rights\":{\"ioports\":\"needs-root\",\"interrupts\":null},"),
        std::string::npos)
        << blind.Out;
    EXPECT_TRUE(blind.Out.ends_with(",\"complete\":false}\n")) << blind.Out;

    const TRun free = RunProgram({ "--free", "--json", "--address", "3F0" }, SETTINGS_TEST_HIDDEN_PROC);
    EXPECT_EQ(free.Status, kExitCannotSee);
    EXPECT_NE(free.Out.find("\"free\":{\"addresses\":[],\"irqs\":[3,5,6,7,10,11,14,15],\"complete\":false}"),
        std::string::npos)
        << free.Out;
    EXPECT_EQ(free.Err, "");

    // Device names are the kernel's and may hold anything; the JSON is
    // plain ASCII whatever they hold, so it reads the same in every locale.
    TCardVerdict verdict;
    verdict.PortClashes = { { 0x300, 0x301, "a \"b\"\\c\n\x01\x7f\xff\xc3 caf\u00e9\u2013\U0001F600", {} } };
    EXPECT_NE(CheckReport({ .Address = 0x300 }, verdict, true, false, true)
                  .Output.find("\"device\":\"a \\\"b\\\"\\\\c\\u000A\\u0001\\u007F\\uFFFD\\uFFFD caf\\u00E9\\u2013"
                               "\\uD83D\\uDE00\""),
        std::string::npos);
    for (const char* locale : { "C", "de_DE.ISO-8859-1" })
        EXPECT_EQ(RunProgram({ "--address", "2F8", "--bits", "120", "--irq", "2", "--check", "--json" },
                      SETTINGS_TEST_PROC, {}, {}, locale)
                      .Out,
            run.Out)
            << locale;
}

// Where the locale shows no UTF-8, the dash is a hyphen and what has no
// ASCII form a question mark; a locale that is not installed is taken by
// the character set its name gives.
TEST(CommandLine, TextsInTheCharactersTheLocaleShows)
{
    const struct {
        const char* Locale;
        const char* Out;
    } cases[] = {
        { "C.UTF-8", "3F0\u2013""3FF overlaps serial (3F8\u2013""3FF)" },
        { "xx_YY.utf8@euro", "3F0\u2013""3FF overlaps serial (3F8\u2013""3FF)" },
        { "C", "3F0-3FF overlaps serial (3F8-3FF)" },
        { "POSIX", "3F0-3FF overlaps serial (3F8-3FF)" },
        { "de_DE.ISO-8859-1", "3F0-3FF overlaps serial (3F8-3FF)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        const TRun run = RunProgram({ "--address", "3F0", "--check" }, SETTINGS_TEST_PROC, {}, {}, c.Locale);
        EXPECT_EQ(run.Status, kExitClash);
        EXPECT_TRUE(run.Out.starts_with(c.Out)) << run.Out;
    }
    EXPECT_EQ(TerminalText("a\u2013b \u201Cq\u201D \u2018s\u2019 cut\u2026 caf\u00e9 \xff\xc3.", false),
        "a-b \"q\" 's' cut... caf? ??.");
    EXPECT_EQ(TerminalText("caf\u00e9\xff", true), "caf\u00e9\xff");
}

// Run by a user without administrator rights, the check works from what
// sysfs shows every user: a clash seen is a clash, and no clash seen is
// incomplete sight, with the sources named.
TEST(CommandLine, ChecksWithoutRootFromSysfs)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    QFile::setPermissions(proc.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
            | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString machine = QString(SETTINGS_TEST_MACHINES) + "/desktop_2009";
    ASSERT_TRUE(QFile::copy(machine + "/interrupts", proc.filePath("interrupts")));
    {
        QFile ports(proc.filePath("ioports"));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write("0000-0000 : dma1\n0000-0000 : pnp 00:02\n  0000-0000 : it87\n0000-0000 : serial\n");
    }
    QFile::setPermissions(proc.filePath("ioports"), QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
    QFile::setPermissions(proc.filePath("interrupts"), QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);

    // As root the program runs as nobody; as any other user, as that user.
    const auto runAsUser = [](const QStringList& arguments, const QString& procDir, const QString& sysDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        for (const auto& [name, value] : { std::pair { "SETTINGS_PROC_DIR", procDir }, { "SETTINGS_SYS_DIR", sysDir } })
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        if (::geteuid() == 0)
            process.start("setpriv", QStringList { "--reuid=65534", "--regid=65534", "--clear-groups", SETTINGS_PROGRAM } + arguments);
        else
            process.start(SETTINGS_PROGRAM, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return TRun {};
        return TRun { process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString() };
    };
    const std::string rootOnly = "dpx508-settings: /proc/ioports shows its addresses to root only, so ISA cards set "
                                 "by hand and the kernel's own ports are unseen\n";

    const TRun clash = runAsUser({ "--address", "230", "--irq", "3", "--check" }, proc.path(), machine + "/sys");
    EXPECT_EQ(clash.Status, kExitClash) << clash.Err;
    EXPECT_EQ(clash.Out, "230\u2013""23F overlaps pnp 00:02 (228\u2013""237); the nearest free base address is 240\n"
                         "IRQ3 is in use by ttyS1; free lines: IRQ5, IRQ10, IRQ11\n");
    EXPECT_EQ(clash.Err, rootOnly);

    const TRun free = runAsUser({ "--address", "300", "--free", "--json" }, proc.path(), machine + "/sys");
    EXPECT_EQ(free.Status, kExitCannotSee);
    EXPECT_NE(free.Out.find("\"irqs\":[5,10,11],\"complete\":false}"), std::string::npos) << free.Out;
    for (const char* source : { "/sys/bus/pnp/devices", "/sys/bus/pci/devices", "/sys/class/tty" })
        EXPECT_NE(free.Out.find(std::string("{\"path\":\"") + source + "\",\"state\":\"seen\""), std::string::npos) << source;

    // This computer's own tables: an answer, never a wait.
    const TRun own = runAsUser({ "--free", "--json" }, {}, {});
    EXPECT_TRUE(own.Status == kExitSuccess || own.Status == kExitCannotSee) << own.Status << own.Err;
    EXPECT_TRUE(own.Out.starts_with("{\"address\":")) << own.Out;
}

// The sheet written with no display is the page the window saves through
// File, Save Settings Sheet for the same settings: the same words and the
// same drawings. A sheet that cannot be written leaves nothing and says why.
TEST(CommandLine, WritesTheWindowsSheetWithoutADisplay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fromWindow = folder.filePath("window.pdf");
    {
        // The window checks against the same tables as the command line.
        qputenv("SETTINGS_PROC_DIR", SETTINGS_TEST_PROC);
        TMainForm form(nullptr);
        app_test::EnterAddress(form, "2f8");
        form.IRQPanel->DoEnter();
        app_test::Choose(form.IRQBox, 4);
        form.BitsPanel->DoEnter();
        app_test::Choose(form.BitsBox, 1);
        form.BufferPanel->DoEnter();
        app_test::Choose(form.BufferBox, 1);
        form.IEnablePanel->DoEnter();
        app_test::Choose(form.IEnableBox, 0);
        SetSaveDialogAnswerer([&](const TSaveDialogRequest&) { return fromWindow.toStdString(); });
        form.SaveSettingsSheet1Click(nullptr);
        SetSaveDialogAnswerer({});
        qunsetenv("SETTINGS_PROC_DIR");
    }
    const TRun run = RunProgram({ "--address", "2f8", "--bits", "120", "--irq", "5", "--buffer", "always-enabled",
                             "--interrupt", "disabled", "--sheet", "cli.pdf", "--paper", "a4" },
        SETTINGS_TEST_PROC, folder.path());
    ASSERT_EQ(run.Status, kExitSuccess) << run.Err;
    EXPECT_EQ(run.Out + run.Err, "");

    const auto text = [](const QString& pdf) {
        QProcess pdftotext;
        pdftotext.start("pdftotext", { "-layout", pdf, "-" });
        pdftotext.waitForFinished();
        // The minute the sheet was made, and checked, may differ.
        return QString::fromUtf8(pdftotext.readAllStandardOutput())
            .remove(QRegularExpression("(Settings as of|Checked against) [^\n]*"));
    };
    const QString words = text(folder.filePath("cli.pdf"));
    EXPECT_TRUE(words.contains("2F8, decoded as 2E0: I/O range 2E0\u2013""2FF (32 bytes)")) << words.toStdString();
    EXPECT_EQ(words, text(fromWindow));

    const auto images = [&folder](const QString& pdf, const QString& stem) {
        QProcess pdfimages;
        pdfimages.start("pdfimages", { "-png", pdf, folder.filePath(stem) });
        pdfimages.waitForFinished();
        std::vector<QImage> found;
        for (const QString& name : QDir(folder.path()).entryList({ stem + "-*.png" }, QDir::Files, QDir::Name))
            found.push_back(QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32));
        return found;
    };
    const std::vector<QImage> drawn = images(folder.filePath("cli.pdf"), "cli");
    EXPECT_EQ(drawn.size(), 6u) << "the photograph and five drawings";
    EXPECT_TRUE(drawn == images(fromWindow, "window"));

    const TRun failed = RunProgram({ "--sheet", "missing/cli.png" }, SETTINGS_TEST_PROC, folder.path());
    EXPECT_EQ(failed.Status, kExitNotSaved);
    EXPECT_EQ(failed.Out, "");
    EXPECT_TRUE(failed.Err.starts_with("dpx508-settings: The settings sheet could not be saved as missing/cli.png: "))
        << failed.Err;
    EXPECT_EQ(Lines(failed.Err).size(), 1u);
    EXPECT_FALSE(QDir(folder.filePath("missing")).exists());

    // A named pipe is refused at once, never opened: a reader waiting on it
    // would wait for ever, and so would the program.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("pipe.pdf")).constData(), 0644), 0);
    const TRun pipe = RunProgram({ "--sheet", "pipe.pdf" }, SETTINGS_TEST_PROC, folder.path());
    EXPECT_EQ(pipe.Status, kExitNotSaved);
    EXPECT_EQ(pipe.Err,
        "dpx508-settings: The settings sheet could not be saved as pipe.pdf: It is a named pipe (FIFO), not a regular "
        "file, and is left as it is\n");
}

// A file name is bytes: one that is no UTF-8 is written under those bytes.
TEST(CommandLine, KeepsTheFileNameByteForByte)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string name = QFile::encodeName(folder.path()).toStdString() + "/bad\xff\xfename.pdf";
    std::string program = SETTINGS_PROGRAM, option = "--sheet", file = name;
    char* argv[] = { program.data(), option.data(), file.data(), nullptr };
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("DISPLAY=") && !std::string_view(*variable).starts_with("WAYLAND"))
            environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, SETTINGS_PROGRAM, nullptr, nullptr, argv, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitSuccess) << status;
    struct stat written {};
    EXPECT_EQ(stat(name.c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    // The folder's remover reads names through the toolkit, which cannot name this one.
    unlink(name.c_str());
}

} // namespace
