/*
 * Builds the help text as RTF and shows it in a window with a start button. BuildHelpRtf joins
 * fixed passages with the escaped product names; the form's constructor loads RTF text, fits the
 * window to its controls and then scales it to the screen. The window is placed over the main form
 * when it first becomes visible. The start button hides it and sends a message to the main form's
 * first board image.
 */
#include "supporter/help_form.h"

#include "board/board_image.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "supporter/form_fitting.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Appends the code point as RTF, whose reader takes bytes as code page 1252.
void AppendUnicode(std::string& rtf, uint32_t codePoint)
{
    auto unit = [&rtf](uint32_t u) { rtf += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?"; };
    if (codePoint > 0xFFFF) {
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00.
        codePoint -= 0x10000;
        unit(0xD800 + (codePoint >> 10));
        unit(0xDC00 + (codePoint & 0x3FF));
    } else {
        unit(codePoint);
    }
}

// Product names are plain text; inside RTF a backslash or brace would start
// markup, and a byte beyond ASCII would be read in the wrong code page.
std::string RtfText(std::string_view text)
{
    std::string rtf;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '\\' || byte == '{' || byte == '}')
                rtf += '\\';
            rtf += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The lead byte tells how long the UTF-8 sequence is; a stray continuation byte, 0x80 to
        // 0xBF, gets length 1 and ends up as the replacement character.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        uint32_t codePoint = length == 1 ? byte : byte & (0x3F >> (length - 1));
        int taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            // The byte that breaks a sequence is not consumed, so it is read again as the start of
            // the next character.
            if ((next & 0xC0) != 0x80)
                break;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        AppendUnicode(rtf, taken == length && length > 1 ? codePoint : 0xFFFD);
        // taken is at least 1, so the loop moves on even through malformed text.
        i += taken;
    }
    return rtf;
}

} // namespace

std::string BuildHelpRtf(const THelpContent& content)
{
    const std::string company = RtfText(content.CompanyName);
    const std::string card = RtfText(content.CardName);
    std::string rtf;
    // The colour table has no empty first entry, so \cf0 is the dark grey, \cf1 yellow, \cf2 blue
    // and \cf3 red; the passages below rely on that order. Font sizes count half points, so \fs32
    // is 16 points. The group opened here is closed by the last brace added.
    rtf += R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Verdana;}})"
           R"({\colortbl\red64\green64\blue64;\red255\green255\blue64;\red64\green64\blue255;\red255\green64\blue64;})"
           R"(\viewkind4\uc1\pard\f0\fs32\cf0)";
    rtf += kCrLf;
    rtf += R"({\b )";
    rtf += company;
    rtf += " ";
    rtf += card;
    if (content.bSeries)
        rtf += " Series";
    rtf += R"( Settings Program}\par\par\fs24)";
    rtf += kCrLf;
    rtf += R"(This program will help you configure the option jumpers and settings associated with this product. )"
           R"(You should have the product in-hand when first using this program.\par\par)";
    rtf += kCrLf;
    rtf += R"({\cf1\fs24\b Yellow circles} provide information on configuring jumpers and switches.\par\par)";
    rtf += kCrLf;
    rtf += R"({\cf2\fs24\b Blue circles} are informational only. )"
           R"(They provide information on standard and optional features of the product family.\par\par)";
    rtf += kCrLf;
    rtf += R"({\cf3\fs24\b Red circles} handle calibration and types of configuration that require actually )"
           R"(controlling the hardware device. Run this settings program again once the card is installed. )";
    rtf += R"(Repeat the {\cf1 setup circles} (using the same settings) to configure this program, )"
           R"(then perform the {\cf3 calibration circles}.\par\par)";
    rtf += kCrLf;
    rtf += R"(Mouse over the highlight circles to see configuration or information popups for {\cf1 setup}, )"
           R"({\cf2 features}, and {\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. )";
    rtf += R"(You can have all or as many of these popups onscreen at the same time as you desire.\par\par)";
    // A line break is not text in RTF, but it ends a control word. Without it, \par would run into
    // "To see a list" when the passage on ports is left out.
    rtf += kCrLf;
    if (content.MultiPort) {
        rtf += R"({\fs32\b Note:} Make sure to set the jumpers for each option group \emdash  )"
               R"(the configuration options for each port are handled identically; )";
        rtf += R"(this program only shows the setup once, but you need to perform this setup for each group )"
               R"(of options on your device.\par\par)";
        rtf += kCrLf;
    }
    if (content.ListsCards) {
        rtf += "To see a list of ";
        rtf += card;
        rtf += R"( cards installed, click "Display )";
        rtf += card;
        rtf += R"( Cards Installed" under the File menu.\par\par)";
        rtf += kCrLf;
    }
    rtf += "}";
    return rtf;
}

THelpForm::THelpForm(TComponent* owner, std::string_view helpRtf)
    : TForm(owner)
{
    SetName("HelpForm");
    SetCaption("Instructions for Settings utility");
    SetFormStyle(fsStayOnTop);
    // Placed by PlaceOverMainForm instead.
    SetPosition(poDesigned);

    HelpLabel = new TLabel(this);
    HelpLabel->SetName("HelpLabel");
    HelpLabel->SetAlign(alTop);
    HelpLabel->SetAlignment(taCenter);
    HelpLabel->SetCaption("How to use this program");
    HelpLabel->Font().SetName("Verdana");
    HelpLabel->Font().SetSize(12);
    HelpLabel->Font().SetStyle(fsBold);
    HelpLabel->FontChanged();
    HelpLabel->SetParent(this);

    HelpRich = new TRichEdit(this);
    HelpRich->SetName("HelpRich");
    HelpRich->SetAccessibleName(HelpLabel->Caption());
    HelpRich->SetBounds(0, 24, 305, 73);
    HelpRich->SetReadOnly(true);
    HelpRich->SetScrollBars(ssVertical);
    HelpRich->SetColor(RGB(221, 221, 221));
    HelpRich->SetParent(this);
    HelpRich->LoadRtf(helpRtf);

    StartButton = new TButton(this);
    StartButton->SetName("StartButton");
    StartButton->SetParent(this);
    // Enter and Esc both press this button, so leaving the help by either key also runs
    // StartButtonClick.
    StartButton->SetDefault(true);
    StartButton->SetCancel(true);
    StartButton->SetBounds(0, 105, 173, 25);
    StartButton->SetCaption("Start");
    StartButton->SetTabOrder(0);
    StartButton->OnClick = TNotifyEvent(this, &THelpForm::StartButtonClick);

    // The label is aligned to the top and spans the client area, so the window takes the text's
    // width first; otherwise the label's width would count in the fitting.
    SetClientWidth(HelpRich->Width());
    FitToControls(*this);
    // Fitting removes every margin, so the space below the button is added afterwards.
    SetClientHeight(ClientHeight() + 8);

    // The anchors are set once the fitted layout stands and before ScaleToScreen, so that the
    // scaling stretches the text and carries the button along.
    HelpRich->SetAnchors(akLeft | akTop | akRight | akBottom);
    StartButton->SetLeft((ClientWidth() - StartButton->Width()) / 2);
    // Anchored to the bottom only, the button stays centred as the window grows.
    StartButton->SetAnchors(akBottom);

    ScaleToScreen();
    // Built while the program waits for the help to be due; laying the text
    // out now spares the wait when it shows.
    PrepareLayout();
}

void THelpForm::ScaleToScreen()
{
    // The text was laid out for an 800 x 450 area; bigger screens get a
    // proportionally bigger window, never a smaller one.
    double scale = std::min(Screen->Height() / 450.0, Screen->Width() / 800.0);
    // The smaller ratio decides. A 1600 x 1200 screen gives 2.67 and 2.0, so a width of 305
    // becomes 610; a 640 x 400 screen gives 0.8, which is raised to 1.
    scale = std::max(scale, 1.0);
    SetClientWidth(RoundHalfEven(ClientWidth() * scale));
    SetClientHeight(RoundHalfEven(ClientHeight() * scale));
}

// The window the help belongs to: its owner, else the application's main form.
TForm* THelpForm::MainWindow() const
{
    if (auto* owner = dynamic_cast<TForm*>(Owner()))
        return owner;
    return Application ? Application->MainForm() : nullptr;
}

void THelpForm::PlaceOverMainForm()
{
    const TForm* mainForm = MainWindow();
    if (!mainForm || mainForm == this)
        return;
    // Centred over the main form: at left 100 and 800 wide, it puts a window 610 wide at 195. The
    // max keeps the left and top edges from going negative when the help is larger than the main
    // form.
    const int left = std::max(0, mainForm->Left() + (mainForm->Width() - Width()) / 2);
    const int top = std::max(0, mainForm->Top() + (mainForm->Height() - Height()) / 2);
    SetBounds(left, top, Width(), Height());
}

void THelpForm::VisibleChanged()
{
    // Placed only on the first showing, so a window moved by the user stays there when it is shown
    // again.
    if (Visible() && !m_placed) {
        m_placed = true;
        PlaceOverMainForm();
    }
    TForm::VisibleChanged();
}

void THelpForm::StartButtonClick(TObject*)
{
    Hide();
    TForm* mainForm = MainWindow();
    if (!mainForm)
        return;
    for (int i = 0; i < mainForm->ControlCount(); ++i) {
        if (auto* boardImage = dynamic_cast<TBoardImage*>(mainForm->Controls(i))) {
            // Only the first board image gets the message; without one, the click merely hides the
            // help.
            boardImage->Perform(WM_OPENFIRSTHIGHLIGHT, 0, 0);
            return;
        }
    }
}
