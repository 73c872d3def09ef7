#pragma once

// The settings sheet: one page that a technician keeps with the machine. It
// names the card, tells when it was made, shows the photograph with its
// circles and, option by option, the choice in words and the jumpers or
// switches drawn as the option's window draws them. Making it reads the
// controls and changes none of them.

#include "card/card_settings.h"
#include "platform/graphics.h"
#include "platform/printers.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class TBoardImage;
class TGraphicControl;
class TPageCanvas;
class TWinControl;

struct TSheetOption {
    // As the Settings menu lists it, without the "&".
    std::string Title;
    // As the option's list words it.
    std::string Choice;
    // Further lines under the choice.
    std::vector<std::string> Notes;
    // The option's drawing as its window shows it; none for an option without one.
    std::shared_ptr<TBitmap> Picture;
};

struct TSheet {
    std::string Title;
    std::string Made;
    std::shared_ptr<TBitmap> Photograph;
    std::vector<TSheetOption> Options;
    // The conflict check the sheet was made with: where and when it ran,
    // then its verdict in words, or that it could not see.
    std::vector<std::string> Check;
};

// --- Texts ---

// Company and card, as the help window's title names them.
std::string SheetTitle(const std::string& company, const std::string& card, bool series);
// A moment in local time, as strftime formats it.
std::string LocalTimeText(std::time_t moment, const char* format = "%Y-%m-%d %H:%M");
// When the sheet was made, in local time.
std::string MadeText(std::time_t moment);
// The heading of the conflict check: the machine it ran on and when, in
// local time.
std::string CheckedText(const std::string& machine, std::time_t moment);

// --- Pictures ---

// The board photograph with every circle laid over it in its lit strength.
std::shared_ptr<TBitmap> PhotographWithCircles(TBoardImage& board);
// Drawings are painted at this many device pixels per screen pixel and
// placed dot for dot on the 300-dpi page: at print resolution, and a little
// larger than on the screen, for reading.
constexpr int kSheetDrawingScale = 4;

// The windowless controls of a panel (labels, jumpers, switches) painted as
// the panel paints them at the given scale, cut to the area they cover;
// stand-ins are painted as if they stood on the panel. None when there is
// nothing to draw.
std::shared_ptr<TBitmap> PanelPicture(TWinControl& panel, const std::vector<TGraphicControl*>& standIns = {},
    int scale = kSheetDrawingScale);

// --- Page and commands ---

void DrawSheet(TPageCanvas& canvas, const TSheet& sheet);

// The start of the message that tells of a sheet that could not be saved;
// the file's name and the reason follow.
extern const char* const kSheetNotSaved;
// The same for a sheet that could not be printed; the printer's name and the
// reason follow.
extern const char* const kSheetNotPrinted;
// Writes the sheet to the file, as PNG when the name ends in ".png" and
// else as PDF. Raises Exception with the reason on failure; a failed write
// leaves no file behind.
void WriteSheetFile(const TSheet& sheet, const std::string& fileName, TPaperSize paper);
// Asks for a file in the save dialog (PDF, or PNG) and writes the sheet
// there. A failure is shown in an error box that names the file and the reason.
// The dialog starts in folder (the documents folder when empty), which a
// successful save sets to the folder of the file written.
void SaveSheet(const TSheet& sheet, const std::string& cardName, std::string& folder);
// Prints the sheet on the printer chosen in the print dialog. A print that
// fails is shown in an error box that names the printer and the reason.
void PrintSheet(const TSheet& sheet);
