/*
 * Composes a one-page sheet of a card's settings and sends it to a file or a printer. The text
 * helpers and the two picture makers yield strings and bitmaps that fit the fields of a TSheet,
 * and DrawSheet lays such a sheet out from top to bottom on a page canvas. WriteSheetFile and
 * PrintSheet both hand DrawSheet to the platform's page functions as a callback, so file and paper
 * share one layout. SaveSheet puts the dialog and the error box around WriteSheetFile.
 */
#include "sheet/settings_sheet.h"

#include "board/board_highlight.h"
#include "board/board_image.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/printers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view ending)
{
    // Must come first: with an ending longer than the text, the subtraction below would point
    // before the start of the text.
    if (text.size() < ending.size())
        return false;
    // tolower is defined only for EOF and values an unsigned char can hold, so a negative char has
    // to be converted before the call.
    return std::equal(ending.begin(), ending.end(), text.end() - std::ptrdiff_t(ending.size()),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// Lines of at most width dots, broken between words; a word wider than the
// line stands alone.
std::vector<std::string> Wrap(const TPageCanvas& canvas, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    // Reading with >> splits at whitespace and drops it, so runs of blanks and line breaks become
    // single spaces, and a blank text gives no lines at all.
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // The test for an empty line keeps a too wide first word from pushing an empty line ahead
        // of itself.
        if (!line.empty() && canvas.TextWidth(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop pushes a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Sets all four properties on each call, so no style or colour carries over from the text drawn
// before; a call that names no colour goes back to black.
void SetFont(TPageCanvas& canvas, int points, TFontStyles style, TColor color = clBlack)
{
    canvas.Font.SetName("Verdana");
    canvas.Font.SetSize(points);
    canvas.Font.SetStyle(style);
    canvas.Font.SetColor(color);
}

// The photograph is magnified by a whole factor, every pixel a square of
// dots: at 300 dots per inch it comes out a little smaller than on the screen.
constexpr int kPhotographMagnification = 3;

constexpr TColor kRuleColor = RGB(160, 160, 160);
constexpr TColor kQuietText = RGB(64, 64, 64);

} // namespace

// --- Texts ---------------------------------------------------------------------

std::string SheetTitle(const std::string& company, const std::string& card, bool series)
{
    // Without a company the card's name stands alone, with no leading space. Company "A", card "B"
    // and a series give "A B Series Settings Sheet".
    std::string title = company.empty() ? card : company + " " + card;
    if (series)
        title += " Series";
    return title + " Settings Sheet";
}

std::string LocalTimeText(std::time_t moment, const char* format)
{
    std::tm local {};
    localtime_r(&moment, &local);
    char text[64];
    // strftime returns 0 when the result does not fit the buffer, whose contents are then
    // unspecified, so an empty text is returned instead.
    return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

std::string MadeText(std::time_t moment) { return "Settings as of " + LocalTimeText(moment); }

std::string CheckedText(const std::string& machine, std::time_t moment)
{
    return "Checked against " + (machine.empty() ? std::string("this computer") : machine) + " on "
        + LocalTimeText(moment);
}

// --- Pictures ------------------------------------------------------------------

std::shared_ptr<TBitmap> PhotographWithCircles(TBoardImage& board)
{
    const TGraphic* photograph = board.Picture().Graphic();
    // The null result is one that DrawSheet accepts: it leaves the photograph out and moves the
    // options up.
    if (!photograph || board.Width() <= 0 || board.Height() <= 0)
        return nullptr;
    auto result = std::make_shared<TBitmap>();
    result->SetSize(board.Width(), board.Height());
    result->Canvas().StretchDraw(Rect(0, 0, board.Width(), board.Height()), *photograph);
    // In the board's order, each circle over what the earlier ones left, as
    // the screen lays them.
    for (int i = 0; i < board.ControlCount(); ++i) {
        auto* circle = dynamic_cast<TBoardHighlight*>(board.Controls(i));
        if (!circle || !circle->Visible() || circle->Width() < 2 || circle->Height() < 2)
            continue;
        const TRect area = circle->BoundsRect();
        TBitmap ring;
        ring.SetSize(area.Width(), area.Height());
        // The ring starts with the pixels already in the result, so whatever ShadeEllipse leaves
        // untouched is copied back unchanged and overlapping circles build up.
        ring.Canvas().CopyRect(Rect(0, 0, area.Width(), area.Height()), result->Canvas(), area);
        ShadeEllipse(ring, false, circle->RingColor(), circle->LitOpacity());
        result->Canvas().CopyRect(area, ring.Canvas(), Rect(0, 0, area.Width(), area.Height()));
    }
    return result;
}

std::shared_ptr<TBitmap> PanelPicture(TWinControl& panel, const std::vector<TGraphicControl*>& standIns, int scale)
{
    std::vector<TGraphicControl*> controls;
    for (int i = 0; i < panel.ControlCount(); ++i) {
        auto* control = dynamic_cast<TGraphicControl*>(panel.Controls(i));
        if (control && control->Visible())
            controls.push_back(control);
    }
    controls.insert(controls.end(), standIns.begin(), standIns.end());
    if (controls.empty())
        return nullptr;

    // Starting from a real control keeps the point 0, 0 out of the union. Controls at 10, 20 to
    // 50, 40 and 30, 10 to 90, 30 give 10, 10 to 90, 40, a picture of 80 by 30 before scaling.
    TRect area = controls.front()->BoundsRect();
    for (const TGraphicControl* control : controls) {
        const TRect r = control->BoundsRect();
        area = Rect(std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
            std::max(area.Bottom, r.Bottom));
    }
    if (area.IsEmpty())
        return nullptr;
    auto picture = std::make_shared<TBitmap>();
    picture->SetScale(scale);
    picture->SetSize(area.Width(), area.Height());
    picture->Canvas().Brush.Color = panel.Color();
    picture->Canvas().FillRect(Rect(0, 0, area.Width(), area.Height()));
    // The panel's own coordinates, so every control lands where it stands.
    const TCanvas surface(picture->Canvas().Target(), { -area.Left, -area.Top }, area, scale);
    // The surface is shifted by minus the area's corner: in the example above, the control at 30,
    // 10 lands at 20, 0 of the picture.
    for (TGraphicControl* control : controls)
        control->PaintOn(surface);
    return picture;
}

// --- Page ------------------------------------------------------------------------

void DrawSheet(TPageCanvas& canvas, const TSheet& sheet)
{
    // All measures on the page are in dots. At 300 to the inch the margins are 150 dots and kGap
    // is 25.
    constexpr int kInch = TPageCanvas::Resolution;
    constexpr int kGap = kInch / 12;
    const int left = kInch / 2;
    const int right = canvas.PageWidth() - kInch / 2;
    int y = kInch / 2;

    SetFont(canvas, 18, fsBold);
    canvas.TextOut(left, y, sheet.Title);
    // The line height is asked for while the font of the line just drawn is still set; the next
    // SetFont would change the step.
    y += canvas.LineHeight();
    SetFont(canvas, 10, 0, kQuietText);
    canvas.TextOut(left, y, sheet.Made);
    y += canvas.LineHeight() + kGap;

    if (sheet.Photograph) {
        const int width = sheet.Photograph->Width() * kPhotographMagnification;
        // Centred between the margins; the max keeps a photograph wider than that space at the
        // left margin. On a page 2550 dots wide, 600 pixels become 1800 dots and start at 150 +
        // 225 = 375.
        canvas.Draw(left + std::max(0, (right - left - width) / 2), y, *sheet.Photograph, kPhotographMagnification);
        y += sheet.Photograph->Height() * kPhotographMagnification + 2 * kGap;
    }

    // Drawings in a column on the right, texts on the left.
    int drawingsWidth = 0;
    // The widest drawing sets the column for the whole sheet, so all drawings share one left edge
    // and all option texts wrap at one width.
    for (const TSheetOption& option : sheet.Options)
        if (option.Picture)
            drawingsWidth = std::max(drawingsWidth, option.Picture->PixelWidth());
    const int drawingsLeft = right - drawingsWidth;
    // With margins at 150 and 2400 and a widest drawing of 800, the drawings start at 1600 and the
    // text may be 1600 - 150 - 50 = 1400 wide.
    const int textWidth = drawingsWidth > 0 ? drawingsLeft - left - 2 * kGap : right - left;

    for (const TSheetOption& option : sheet.Options) {
        canvas.FillRect(Rect(left, y, right, y + 3), kRuleColor);
        y += kGap;
        // textY runs down the text column while y stays at the option's top, where the drawing
        // starts level with the title.
        int textY = y;
        SetFont(canvas, 12, fsBold);
        canvas.TextOut(left, textY, option.Title);
        textY += canvas.LineHeight();
        SetFont(canvas, 11, 0);
        // Wrap measures on the canvas that draws the lines, so the font has to be set before it is
        // called.
        for (const std::string& line : Wrap(canvas, option.Choice, textWidth)) {
            canvas.TextOut(left, textY, line);
            textY += canvas.LineHeight();
        }
        SetFont(canvas, 10, 0, kQuietText);
        for (const std::string& note : option.Notes)
            for (const std::string& line : Wrap(canvas, note, textWidth)) {
                canvas.TextOut(left, textY, line);
                textY += canvas.LineHeight();
            }
        int bottom = textY;
        if (option.Picture) {
            // Factor 1 puts each device pixel on one dot, which is why drawings are measured by
            // PixelWidth and PixelHeight and the photograph by its width times the magnification.
            canvas.Draw(drawingsLeft, y, *option.Picture, 1);
            bottom = std::max(bottom, y + option.Picture->PixelHeight());
        }
        // The longer of the two columns decides. Text ending at 700 beside a drawing from 500 to
        // 820 puts the next rule at 845.
        y = bottom + kGap;
    }

    if (sheet.Check.empty())
        return;
    canvas.FillRect(Rect(left, y, right, y + 3), kRuleColor);
    y += kGap;
    SetFont(canvas, 12, fsBold);
    canvas.TextOut(left, y, "Conflict Check");
    y += canvas.LineHeight();
    for (std::size_t i = 0; i < sheet.Check.size(); ++i) {
        // The heading quiet, the verdict as the choices read.
        if (i == 0)
            SetFont(canvas, 10, 0, kQuietText);
        else
            SetFont(canvas, 11, 0);
        // The check stands below all drawings, so its lines may use the full width between the
        // margins.
        for (const std::string& line : Wrap(canvas, sheet.Check[i], right - left)) {
            canvas.TextOut(left, y, line);
            y += canvas.LineHeight();
        }
    }
}

// --- Commands --------------------------------------------------------------------

const char* const kSheetNotSaved = "The settings sheet could not be saved as";
const char* const kSheetNotPrinted = "The settings sheet could not be printed on";

void WriteSheetFile(const TSheet& sheet, const std::string& fileName, TPaperSize paper)
{
    // The case of the ending does not matter: "sheet.PNG" gives a PNG, while a name without an
    // ending gives a PDF.
    const TPageFileType type = EndsWithNoCase(fileName, ".png") ? ftPng : ftPdf;
    SavePage(fileName, type, paper, sheet.Title, [&sheet](TPageCanvas& canvas) { DrawSheet(canvas, sheet); });
}

void SaveSheet(const TSheet& sheet, const std::string& cardName, std::string& folder)
{
    const std::string fileName = SaveFileDialog({ .Title = "Save Settings Sheet",
        .FileName = (folder.empty() ? DocumentsFolder() : folder) + "/" + cardName + " settings.pdf",
        .Types = { { "PDF document", "pdf" }, { "PNG image", "png" } } });
    // Nothing is written without a file name, and folder keeps its value.
    if (fileName.empty())
        return;
    try {
        WriteSheetFile(sheet, fileName, LocalePaperSize());
        // A batch of sheets goes to one folder: the next save starts there.
        folder = std::filesystem::path(fileName).parent_path().string();
    } catch (const std::exception& error) {
        // The failure ends here: the caller gets no result and sees a normal return, just as when
        // no file was chosen.
        MessageBox(std::string(kSheetNotSaved) + "\n" + fileName + "\n\n" + error.what(), "Error", MB_OK | MB_ICONERROR);
    }
}

void PrintSheet(const TSheet& sheet)
{
    try {
        PrintPage(sheet.Title, LocalePaperSize(), [&sheet](TPageCanvas& canvas) { DrawSheet(canvas, sheet); },
            "The settings sheet can still be saved with File, Save Settings Sheet.");
    } catch (const EPrintError& error) {
        // Only EPrintError becomes a message; other exceptions pass on to the caller, unlike in
        // SaveSheet. The substitute text keeps the printer's line from being blank.
        const std::string printer = error.Printer.empty() ? "(no printer)" : error.Printer;
        MessageBox(std::string(kSheetNotPrinted) + "\n" + printer + "\n\n" + error.what(), "Error", MB_OK | MB_ICONERROR);
    }
}
