// The settings sheet: its texts from the main window's state, its drawings
// against what the windows paint, and the files it writes, including the
// writes that fail.

#include "sheet/settings_sheet.h"

#include "app/main_form.h"
#include "tests/app/user_input.h"
#include "tests/card/address_cases.h"
#include "board/board_highlight.h"
#include "board/radio_panel.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/printers.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SheetTexts, BaseAddressAndSwitches)
{
    EXPECT_EQ(SwitchesInWords(0x2F0, 6, true), "A9 ON, A8 OFF, A7 ON, A6 ON, A5 ON, A4 ON");
    EXPECT_EQ(SwitchesInWords(0x200, 7, false), "A9 OFF, A8 ON, A7 ON, A6 ON, A5 ON, A4 ON, A3 ON");
    EXPECT_EQ(SheetTitle("KELIX", "DPX-508", true), "KELIX DPX-508 Series Settings Sheet");
    EXPECT_EQ(SheetTitle("KELIX", "DPX-508", false), "KELIX DPX-508 Settings Sheet");
}

class SettingsSheet : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        SetSaveDialogAnswerer({});
        SetMessageBoxAnswerer({});
        SetPrintDialogAnswerer({});
        form.reset();
    }

    static void Choose(TComboBox* box, int index) { app_test::Choose(box, index); }
    void EnterAddress(const char* text) { app_test::EnterAddress(*form, text); }

    // The user's setting of the typical tour: 2F8, IRQ5, 120 bits.
    void SetTypicalSettings()
    {
        EnterAddress("2f8");
        form->IRQPanel->DoEnter();
        Choose(form->IRQBox, 4);
        form->BitsPanel->DoEnter();
        Choose(form->BitsBox, 1);
    }

    static std::vector<std::pair<std::string, std::string>> Choices(const TSheet& sheet)
    {
        std::vector<std::pair<std::string, std::string>> choices;
        for (const TSheetOption& option : sheet.Options)
            choices.emplace_back(option.Title, option.Choice);
        return choices;
    }

    // Answers the save dialog with a file in the scratch folder and keeps
    // what the dialog was asked.
    void AnswerSaveWith(const QString& name, int typeIndex = 0)
    {
        SetSaveDialogAnswerer([this, name, typeIndex](const TSaveDialogRequest& request) {
            asked = request;
            return TSaveDialogAnswer { folder.filePath(name).toStdString(), typeIndex };
        });
    }

    // Keeps the boxes shown and the questions asked apart; questions are
    // answered with `replace`.
    void CollectMessageBoxes(int replace = IDYES)
    {
        SetMessageBoxAnswerer([this, replace](const TMessageBoxRequest& request) {
            if ((request.Flags & 0xF) == MB_YESNO) {
                questions.push_back(request);
                return replace;
            }
            boxes.push_back(request);
            return IDOK;
        });
    }

    static QByteArray Head(const QString& path, int size)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
    }

    std::unique_ptr<TMainForm> form;
    QTemporaryDir folder;
    TSaveDialogRequest asked;
    std::vector<TMessageBoxRequest> boxes;
    std::vector<TMessageBoxRequest> questions;
};

TEST_F(SettingsSheet, FileMenuCommandsStandBeforeExit)
{
    std::vector<std::string> captions;
    for (int i = 0; i < form->File1->Count(); ++i)
        captions.push_back(form->File1->Items(i)->Caption());
    EXPECT_EQ(captions,
        (std::vector<std::string> { "Save Settings &Sheet...", "&Print Settings Sheet...", "-", "&Exit" }));
    EXPECT_TRUE(form->N1->Action()->isSeparator());
    EXPECT_TRUE(form->N1->Action()->text().isEmpty()) << "a separator's text shows beside its line";
}

// Windows never opened show their starting choices; making the sheet opens
// nothing, creates no jumper and leaves every list as it was.
TEST_F(SettingsSheet, UntouchedWindowShowsStartingChoicesAndStaysUntouched)
{
    const TSheet sheet = form->SettingsSheet();

    EXPECT_EQ(sheet.Title, "KELIX DPX-508 Series Settings Sheet");
    EXPECT_EQ(Choices(sheet),
        (std::vector<std::pair<std::string, std::string>> {
            { "Base Address", "200, I/O range 200\u2013""20F (16 bytes)" },
            { "IRQ Level", "None" },
            { "Buffer Enabling", "Software Tristated" },
            { "Bit Width", "96 Bits" },
            { "Interrupt Enabling", "Programmable" },
            { "Pull Up/Down", "Please contact technical support for assistance in configuring this option." } }));
    EXPECT_EQ(sheet.Options[0].Notes, (std::vector<std::string> { "Switches: A9 OFF, A8 ON, A7 ON, A6 ON, A5 ON, A4 ON" }));
    ASSERT_EQ(sheet.Options[5].Notes.size(), 1u);
    EXPECT_NE(sheet.Options[5].Notes[0].find("(555) 010-4477"), std::string::npos);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(sheet.Options[i].Picture) << sheet.Options[i].Title;
    EXPECT_FALSE(sheet.Options[5].Picture);
    ASSERT_TRUE(sheet.Photograph);
    EXPECT_EQ(sheet.Photograph->Width(), 600);
    EXPECT_EQ(sheet.Photograph->Height(), 207);

    for (TBoardHighlight* h : { form->Base, form->IRQA, form->Bits, form->PullHighlightE })
        EXPECT_FALSE(h->Popup()) << h->Name();
    for (TComboBox* box : { form->BitsBox, form->IRQBox, form->BufferBox, form->IEnableBox })
        EXPECT_EQ(box->ItemIndex(), -1) << box->Name();
    EXPECT_EQ(form->IRQJumpers[1], nullptr);
    EXPECT_EQ(form->IRQPanel->ControlCount(), 12) << "the IRQ panel holds its labels and list only";
}

// The sheet names what the jumpers say, which is what goes onto the card,
// even while a list shows something else: here the bit-width list reads
// "96 Bits" while the jumpers keep the 120-bit positions.
TEST_F(SettingsSheet, ChoicesFollowTheJumpers)
{
    SetTypicalSettings();
    form->BitsBox->SetItemIndex(0);
    ASSERT_EQ(form->BitsBox->Text(), "96 Bits");
    Choose(form->BufferBox, 1);
    form->IEnablePanel->DoEnter();
    Choose(form->IEnableBox, 0);

    const TSheet sheet = form->SettingsSheet();
    EXPECT_EQ(Choices(sheet),
        (std::vector<std::pair<std::string, std::string>> {
            { "Base Address", "2F8, decoded as 2E0: I/O range 2E0\u2013""2FF (32 bytes)" },
            { "IRQ Level", "IRQ5" },
            { "Buffer Enabling", "Always Enabled" },
            { "Bit Width", "120 Bits" },
            { "Interrupt Enabling", "Disabled" },
            { "Pull Up/Down", "Please contact technical support for assistance in configuring this option." } }));
    EXPECT_EQ(sheet.Options[0].Notes, (std::vector<std::string> { "Switches: A9 OFF, A8 ON, A7 OFF, A6 OFF, A5 OFF, A4 OFF" }));

    // Typing into the box without Enter confirms nothing: the sheet keeps
    // the address the switches show.
    auto* edit = static_cast<QLineEdit*>(form->BaseEdit->Handle());
    edit->clear();
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(form->SettingsSheet().Options[0].Choice, "2F0, decoded as 2E0: I/O range 2E0\u2013""2FF (32 bytes)");
}

// The address typed into the box and confirmed with Enter, and the bit
// width chosen in its list, as the sheet words them.
TEST_F(SettingsSheet, WordsTheAddressAndTheSwitches)
{
    form->BitsPanel->DoEnter();
    for (const address_cases::TAddressCase& c : address_cases::kCases) {
        SCOPED_TRACE(c.Given);
        EnterAddress(c.Given);
        Choose(form->BitsBox, c.Bits120 ? 1 : 0);
        const TSheet sheet = form->SettingsSheet();
        EXPECT_EQ(sheet.Options[0].Choice, c.Choice);
        EXPECT_EQ(sheet.Options[0].Notes, (std::vector<std::string> { std::string("Switches: ") + c.Switches }));
    }
}

// Each drawing is the panel as its window paints it at the drawings' scale,
// pixel for pixel.
TEST_F(SettingsSheet, DrawingsAreThePanelsAsTheyPaint)
{
    SetTypicalSettings();
    const TSheet sheet = form->SettingsSheet();
    const std::vector<std::pair<TRadioPanel*, TBitmap*>> drawings {
        { form->BasePanel, sheet.Options[0].Picture.get() },
        { form->IRQPanel, sheet.Options[1].Picture.get() },
        { form->BitsPanel, sheet.Options[3].Picture.get() },
    };
    for (const auto& [panel, picture] : drawings) {
        SCOPED_TRACE(panel->Name());
        ASSERT_TRUE(picture);
        const QImage screen = panel->PaintBuffer(panel->ClientRect(), kSheetDrawingScale);
        // The drawing covers the panel's windowless controls.
        TRect area { panel->ClientWidth(), panel->ClientHeight(), 0, 0 };
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (dynamic_cast<TGraphicControl*>(panel->Controls(i))) {
                const TRect r = panel->Controls(i)->BoundsRect();
                area = Rect(std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
                    std::max(area.Bottom, r.Bottom));
            }
        const int s = kSheetDrawingScale;
        const QImage expected = screen.copy(area.Left * s, area.Top * s, area.Width() * s, area.Height() * s)
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture->PixelWidth(), expected.width());
        ASSERT_EQ(picture->PixelHeight(), expected.height());
        EXPECT_TRUE(picture->Image()->convertToFormat(QImage::Format_RGB32) == expected);
    }
}

// Before the IRQ panel is first entered, stand-ins draw the row it will
// show: the same picture as after the entry.
TEST_F(SettingsSheet, IrqRowIsDrawnBeforeItsJumpersExist)
{
    const TSheet before = form->SettingsSheet();
    form->IRQPanel->DoEnter();
    const TSheet after = form->SettingsSheet();
    TBitmap& a = *before.Options[1].Picture;
    TBitmap& b = *after.Options[1].Picture;
    EXPECT_TRUE(*a.Image() == *b.Image());
    // Eleven open jumpers: yellow pins, and the maroon of a shunt nowhere.
    int pins = 0, shunts = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            pins += a.Canvas().Pixel(x, y) == clYellow;
            shunts += a.Canvas().Pixel(x, y) == clMaroon;
        }
    EXPECT_GT(pins, 22 * 20);
    EXPECT_EQ(shunts, 0);
}

TEST_F(SettingsSheet, SavesPdfAndPng)
{
    SetTypicalSettings();
    AnswerSaveWith("sheet.pdf");
    CollectMessageBoxes();
    form->SaveSettingsSheet1->Click();
    EXPECT_EQ(asked.Title, "Save Settings Sheet");
    EXPECT_EQ(asked.FileName, DocumentsFolder() + "/DPX-508 settings.pdf");
    ASSERT_EQ(asked.Types.size(), 2u);
    EXPECT_EQ(asked.Types[0].Extension, "pdf");
    EXPECT_EQ(asked.Types[1].Extension, "png");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Head(folder.filePath("sheet.pdf"), 5), "%PDF-");

    AnswerSaveWith("sheet.PNG");
    form->SaveSettingsSheet1->Click();
    // The dialog starts in the folder the last sheet went to.
    EXPECT_EQ(asked.FileName, folder.filePath("DPX-508 settings.pdf").toStdString());
    EXPECT_TRUE(boxes.empty());
    const QImage page(folder.filePath("sheet.PNG"), "PNG");
    ASSERT_FALSE(page.isNull());
    const QPageSize paper(LocalePaperSize() == paLetter ? QPageSize::Letter : QPageSize::A4);
    EXPECT_EQ(page.size(), paper.sizePixels(300));
    EXPECT_EQ(RoundHalfEven(page.dotsPerMeterX() * 0.0254), 300);

    // Cancelling the dialog writes nothing.
    SetSaveDialogAnswerer([](const TSaveDialogRequest&) { return TSaveDialogAnswer {}; });
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    form->SaveSettingsSheet1->Click();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
}

// Every cross-reference section of the file, from the last back along its
// /Prev links, with each object's offset checked against the object found
// there: readers repair a broken table silently, so nothing else would show it.
// Returns the number of sections.
int CheckCrossReferences(const QByteArray& file)
{
    int sections = 0;
    const QRegularExpression entry("^(\\d{10}) (\\d{5}) ([nf])[ \\r]?$");
    qsizetype at = file.mid(file.lastIndexOf("startxref") + 9).trimmed().split('\n').value(0).toLongLong();
    while (at > 0) {
        ++sections;
        EXPECT_TRUE(file.mid(at).startsWith("xref")) << "section " << sections;
        const QList<QByteArray> lines = file.mid(at, file.indexOf("trailer", at) - at).split('\n');
        int number = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = entry.match(QString::fromLatin1(lines[i]));
            if (!match.hasMatch()) {
                number = lines[i].split(' ').value(0).toInt(); // a subsection's first object
                continue;
            }
            if (match.captured(3) == "n") {
                EXPECT_TRUE(file.mid(match.captured(1).toLongLong()).startsWith(QByteArray::number(number) + " 0 obj"))
                    << "object " << number << " of section " << sections;
            }
            ++number;
        }
        const QByteArray trailer = file.mid(file.indexOf("trailer", at), 400);
        const qsizetype prev = trailer.indexOf("/Prev ");
        at = prev < 0 ? 0 : trailer.mid(prev + 6).split('\n').value(0).trimmed().toLongLong();
    }
    return sections;
}

// A PDF holds every picture as drawn, without loss or smoothing: the
// photograph at twice its pixels (a viewer at 200% only ever shrinks it, so
// its pixels stay sharp squares), each drawing dot for dot. The pictures come
// as an update at the end of the file; its table must lead to every object.
TEST_F(SettingsSheet, PdfHoldsPicturesSharpAndLossless)
{
    SetTypicalSettings();
    const TSheet sheet = form->SettingsSheet();
    const QString pdf = folder.filePath("sheet.pdf");
    WriteSheetFile(sheet, pdf.toStdString(), paA4);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(CheckCrossReferences(written.readAll()), 2);
    QProcess pdfimages;
    pdfimages.start("pdfimages", { "-png", pdf, folder.filePath("held") });
    ASSERT_TRUE(pdfimages.waitForFinished());
    std::vector<QImage> held;
    for (const QString& name : QDir(folder.path()).entryList({ "held-*.png" }, QDir::Files, QDir::Name))
        held.push_back(QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32));

    const QImage& photograph = *sheet.Photograph->Image();
    std::vector<QImage> drawn { photograph.convertToFormat(QImage::Format_RGB32).scaled(
        photograph.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation) };
    for (const TSheetOption& option : sheet.Options)
        if (option.Picture)
            drawn.push_back(option.Picture->Image()->convertToFormat(QImage::Format_RGB32));
    ASSERT_EQ(held.size(), drawn.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].size(), drawn[i].size()) << "picture " << i;
        EXPECT_TRUE(held[i] == drawn[i]) << "picture " << i;
    }
}

// The name decides the file's type, whatever type the list shows; a name of
// no known type gets the chosen type's extension.
TEST_F(SettingsSheet, FileTypeFollowsTheName)
{
    CollectMessageBoxes();
    struct Case {
        const char* typed;
        int chosenType; // 0 PDF, 1 PNG
        const char* written;
        const char* head;
    };
    const Case cases[] = {
        { "a.png", 0, "a.png", "\x89PNG" },
        { "b.PDF", 1, "b.PDF", "%PDF-" },
        { "c.jpg", 0, "c.jpg.pdf", "%PDF-" },
        { "d.jpg", 1, "d.jpg.png", "\x89PNG" },
        { "e", 1, "e.png", "\x89PNG" },
        { "f", 0, "f.pdf", "%PDF-" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        AnswerSaveWith(c.typed, c.chosenType);
        form->SaveSettingsSheet1->Click();
        EXPECT_EQ(Head(folder.filePath(c.written), int(std::string(c.head).size())), c.head);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), std::size(cases));
}

// The question before a file is replaced names the file that would really be
// written; No goes back to the dialog and leaves the file as it was.
TEST_F(SettingsSheet, AsksBeforeReplacing)
{
    QFile older(folder.filePath("sheet.pdf"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older sheet");
    older.close();

    CollectMessageBoxes(IDNO);
    int asked = 0;
    SetSaveDialogAnswerer([&](const TSaveDialogRequest&) {
        // Back at the dialog after No, the person cancels.
        return ++asked == 1 ? TSaveDialogAnswer { folder.filePath("sheet").toStdString(), 0 } : TSaveDialogAnswer {};
    });
    form->SaveSettingsSheet1->Click();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Text, "sheet.pdf already exists.\nDo you want to replace it?");
    EXPECT_EQ(questions[0].Caption, "Save Settings Sheet");
    EXPECT_EQ(Head(folder.filePath("sheet.pdf"), 100), "older sheet");

    CollectMessageBoxes(IDYES);
    AnswerSaveWith("sheet");
    form->SaveSettingsSheet1->Click();
    EXPECT_EQ(Head(folder.filePath("sheet.pdf"), 5), "%PDF-");
    EXPECT_TRUE(boxes.empty());
}

// A write that fails shows the file and the reason, and leaves neither a
// partial file nor a changed older one.
TEST_F(SettingsSheet, FailedWriteLeavesNothingBehind)
{
    CollectMessageBoxes();
    AnswerSaveWith("missing/sheet.pdf");
    form->SaveSettingsSheet1->Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find(folder.filePath("missing/sheet.pdf").toStdString()), std::string::npos) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find("No such file or directory"), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(boxes[0].Flags & MB_ICONERROR, MB_ICONERROR);

    // A full disk, as a limit on the size of the files this process writes.
    QFile older(folder.filePath("sheet.pdf"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older sheet");
    older.close();
    for (const char* name : { "sheet.pdf", "sheet.png" }) {
        SCOPED_TRACE(name);
        boxes.clear();
        AnswerSaveWith(name);
        rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        const rlimit small { 4096, previous.rlim_max };
        auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        form->SaveSettingsSheet1->Click();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].Text.find(folder.filePath(name).toStdString()), std::string::npos) << boxes[0].Text;
        EXPECT_NE(boxes[0].Text.find("File too large"), std::string::npos) << boxes[0].Text;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "sheet.pdf" });
    EXPECT_EQ(Head(folder.filePath("sheet.pdf"), 100), "older sheet");
    // No sheet was saved: the dialog still starts in the documents folder.
    EXPECT_EQ(asked.FileName, DocumentsFolder() + "/DPX-508 settings.pdf");
}

// Save and Print to File write through the same writer as the command
// line: a named pipe under the chosen name is refused, never opened, and
// the save dialog does not offer to replace it first.
TEST_F(SettingsSheet, SaveAndPrintToFileRefuseWhatIsNoRegularFile)
{
    const QString pipe = folder.filePath("sheet.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    AnswerSaveWith("sheet.pdf");
    SetPrintDialogAnswerer([&](TPrintRequest& request) {
        request.OutputFileName = pipe.toStdString();
        return true;
    });
    for (TMenuItem* command : { form->SaveSettingsSheet1, form->PrintSettingsSheet1 }) {
        SCOPED_TRACE(command->Caption());
        boxes.clear();
        CollectMessageBoxes();
        command->Click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].Text.find("\n" + pipe.toStdString() + "\n\nIt is a named pipe (FIFO), not a regular file"),
            std::string::npos)
            << boxes[0].Text;
        EXPECT_EQ(boxes[0].Flags & MB_ICONERROR, MB_ICONERROR);
    }
    EXPECT_TRUE(questions.empty());
    struct stat state {};
    ASSERT_EQ(lstat(QFile::encodeName(pipe).constData(), &state), 0);
    EXPECT_TRUE(S_ISFIFO(state.st_mode));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList { "sheet.pdf" });
}

TEST_F(SettingsSheet, PrintsThroughThePrintDialog)
{
    TPrintRequest asked;
    const QString output = folder.filePath("printed.pdf");
    SetPrintDialogAnswerer([&](TPrintRequest& request) {
        asked = request;
        return false;
    });
    form->PrintSettingsSheet1->Click();
    EXPECT_EQ(asked.DocumentName, "KELIX DPX-508 Series Settings Sheet");
    EXPECT_EQ(asked.Paper, LocalePaperSize());
    EXPECT_FALSE(QFile::exists(output)) << "cancelled";

    SetPrintDialogAnswerer([&](TPrintRequest& request) {
        request.OutputFileName = output.toStdString();
        return true;
    });
    CollectMessageBoxes();
    form->PrintSettingsSheet1->Click();
    EXPECT_EQ(Head(output, 5), "%PDF-");
    EXPECT_TRUE(boxes.empty());
}

// The sheet records the check it was made with: the machine, the moment and
// the verdict on the card's range and line, or that nothing could be seen.
TEST_F(SettingsSheet, RecordsTheCheckItWasMadeWith)
{
    char host[256] {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const QTemporaryDir empty;
    const struct {
        QString proc;
        std::vector<std::string> verdict;
    } cases[] = {
        { SETTINGS_TEST_PROC,
            { "3F0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3E0.",
                "IRQ4 is in use by ttyS0; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15." } },
        { empty.path(), { "No check could see this computer: /proc/ioports could not be read; /proc/interrupts could not be read." } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proc.toStdString());
        qputenv("SETTINGS_PROC_DIR", c.proc.toUtf8());
        form = std::make_unique<TMainForm>(nullptr);
        TCardSettings settings;
        settings.Address = 0x3F0;
        settings.Irq = 4;
        form->SetCardSettings(settings);
        const std::time_t before = std::time(nullptr);
        const TSheet sheet = form->SettingsSheet();
        ASSERT_EQ(sheet.Check.size(), c.verdict.size() + 1);
        EXPECT_TRUE(sheet.Check[0] == CheckedText(host, before) || sheet.Check[0] == CheckedText(host, std::time(nullptr)))
            << sheet.Check[0];
        EXPECT_EQ(std::vector<std::string>(sheet.Check.begin() + 1, sheet.Check.end()), c.verdict);
    }
    qunsetenv("SETTINGS_PROC_DIR");
    EXPECT_EQ(CheckedText("", 0).rfind("Checked against this computer on ", 0), 0u);
}

// Text typed into the address box or a list and not applied is asked about
// before a sheet is made: applied as Enter or the list's item would apply
// it, kept out of the sheet, or the command cancelled. A text that names no
// choice is refused, and then nothing is applied.
TEST_F(SettingsSheet, AsksBeforeRecordingWhatTheWindowDoesNotApply)
{
    struct Case {
        const char* name;
        const char* typedAddress; // into the box, without Enter; none when null
        const char* typedIrq;     // into the IRQ list; none when null
        int answer;
        bool print;
        std::vector<std::string> question; // lines of the question; none asked when empty
        const char* refusal;                // a line of the error box; none when null
        bool sheetMade;
        const char* box;
        const char* sheetAddress;
        const char* sheetIrq;
    };
    const Case cases[] = {
        { "nothing typed", nullptr, nullptr, IDYES, false, {}, nullptr, true, "200", "200", "None" },
        { "address kept", "300", nullptr, IDNO, false, { "Base Address: the box shows \u201C300\u201D, the switches 200." },
            nullptr, true, "300", "200", "None" },
        { "address applied", "2fc", nullptr, IDYES, false,
            { "Base Address: the box shows \u201C2FC\u201D, the switches 200." }, nullptr, true, "300", "300", "None" },
        { "cancelled", "300", nullptr, IDCANCEL, false, { "Base Address: the box shows \u201C300\u201D, the switches 200." },
            nullptr, false, "300", "200", "None" },
        { "list applied for printing", nullptr, " irq7", IDYES, true,
            { "IRQ Level: the list shows \u201C irq7\u201D, the jumpers None." }, nullptr, true, "200", "200", "IRQ7" },
        { "both, one refused", "300", "IRQ8", IDYES, false,
            { "Base Address: the box shows \u201C300\u201D, the switches 200.",
                "IRQ Level: the list shows \u201CIRQ8\u201D, the jumpers None." },
            "IRQ Level: \u201CIRQ8\u201D is not one of the list's choices; choose one from the list.", false, "300", "200",
            "None" },
        { "empty box refused", "", nullptr, IDYES, false, { "Base Address: the box is empty, the switches 200." },
            "Base Address: the box names no address; type one in hexadecimal, from 100 to 3F0.", false, "", "200", "None" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        form->Base->ShowPopup();
        form->IRQA->ShowPopup();
        if (c.typedAddress) {
            auto* edit = static_cast<QLineEdit*>(form->BaseEdit->Handle());
            edit->clear();
            QTest::keyClicks(edit, c.typedAddress);
        }
        if (c.typedIrq) {
            QLineEdit* field = static_cast<QComboBox*>(form->IRQBox->Handle())->lineEdit();
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClicks(field, c.typedIrq);
        }

        std::vector<TMessageBoxRequest> asked;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& request) {
            asked.push_back(request);
            return (request.Flags & 0xF) == MB_YESNOCANCEL ? c.answer : IDOK;
        });
        bool sheetMade = false;
        SetSaveDialogAnswerer([&](const TSaveDialogRequest&) {
            sheetMade = true;
            return TSaveDialogAnswer {};
        });
        SetPrintDialogAnswerer([&](TPrintRequest&) { return sheetMade = true, false; });
        (c.print ? form->PrintSettingsSheet1 : form->SaveSettingsSheet1)->Click();

        EXPECT_EQ(sheetMade, c.sheetMade);
        std::size_t box = 0;
        if (!c.question.empty()) {
            ASSERT_GE(asked.size(), 1u);
            EXPECT_EQ(asked[0].Caption, c.print ? "Print Settings Sheet" : "Save Settings Sheet");
            EXPECT_EQ(asked[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
            EXPECT_EQ(asked[0].ButtonTexts, (std::vector<std::string> { "&Apply", "&Keep Drawings", "Cancel" }));
            for (const std::string& line : c.question)
                EXPECT_NE(asked[0].Text.find("\n" + line + "\n"), std::string::npos) << asked[0].Text;
            box = 1;
        }
        if (c.refusal) {
            ASSERT_EQ(asked.size(), box + 1);
            EXPECT_EQ(asked[box].Flags, MB_OK | MB_ICONERROR);
            EXPECT_NE(asked[box].Text.find(c.refusal), std::string::npos) << asked[box].Text;
        } else {
            EXPECT_EQ(asked.size(), box);
        }
        EXPECT_EQ(form->BaseEdit->Text(), c.box);
        const TSheet sheet = form->SettingsSheet();
        EXPECT_EQ(sheet.Options[0].Choice.substr(0, 3), c.sheetAddress);
        EXPECT_EQ(form->BaseBA->BaseAddressStr(), c.sheetAddress) << "the switches show what the sheet records";
        EXPECT_EQ(sheet.Options[1].Choice, c.sheetIrq);
        SetMessageBoxAnswerer({});
    }
}

// Every print that does not happen says so, naming the printer and the reason.
TEST_F(SettingsSheet, FailedPrintShowsPrinterAndReason)
{
    const std::string unwritable = folder.filePath("missing/printed.pdf").toStdString();
    const struct {
        std::string printer, file, shownPrinter, reason;
    } cases[] = {
        // The print service these tests are given is not there.
        { "Office", "", "Office", "The print service is not running or cannot be reached." },
        { "", "", "(no printer)", "No printer" },
        { "", unwritable, unwritable, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer + c.file);
        SetPrintDialogAnswerer([&](TPrintRequest& request) {
            request.PrinterName = c.printer;
            request.OutputFileName = c.file;
            return true;
        });
        boxes.clear();
        CollectMessageBoxes();
        form->PrintSettingsSheet1->Click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text.rfind(kSheetNotPrinted, 0), 0u) << boxes[0].Text;
        EXPECT_NE(boxes[0].Text.find("\n" + c.shownPrinter + "\n\n"), std::string::npos) << boxes[0].Text;
        EXPECT_NE(boxes[0].Text.find(c.reason), std::string::npos) << boxes[0].Text;
        EXPECT_GT(boxes[0].Text.size(), std::string(kSheetNotPrinted).size() + c.shownPrinter.size() + 4)
            << "a reason follows";
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A print service that takes calls and never answers them (stopped, hung):
// the print gives up on it after its short limit, before any dialog, and
// the box names the service and what can be done instead.
TEST_F(SettingsSheet, PrintServiceThatDoesNotAnswer)
{
    const std::string path = folder.filePath("socket").toStdString();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    const QByteArray given = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QByteArray::fromStdString(path));

    bool asked = false;
    SetPrintDialogAnswerer([&](TPrintRequest&) { return asked = true; });
    CollectMessageBoxes();
    form->PrintSettingsSheet1->Click();
    given.isNull() ? qunsetenv("CUPS_SERVER") : qputenv("CUPS_SERVER", given);
    close(listener);

    EXPECT_FALSE(asked) << "no dialog on a service that does not answer";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text.rfind(kSheetNotPrinted, 0), 0u) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find("The print service at " + path + " does not answer"), std::string::npos)
        << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find("Save Settings Sheet"), std::string::npos) << boxes[0].Text;
}

} // namespace
