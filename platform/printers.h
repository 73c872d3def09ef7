#pragma once

// One page for paper, drawn at 300 dots per inch: written to a PDF or PNG
// file, or sent to a printer that the user picks in the standard print
// dialog. Text is drawn as text (a PDF keeps it searchable); pictures are
// magnified by whole factors without smoothing, so a drawing made pixel by
// pixel on our canvas comes out as sharp squares, never blurred.

#include "platform/graphics.h"

#include <functional>
#include <string>

class QPainter;
class TPdfPictures;

enum TPaperSize : uint8_t { paA4, paLetter };

// Letter where the user's locale measures in inches, A4 everywhere else.
TPaperSize LocalePaperSize();

class TPageCanvas {
public:
    static constexpr int Resolution = 300;

    // Platform side: draws with the painter, whose units are already dots.
    // Pictures go to pictures when given, for a PDF file to take them later.
    TPageCanvas(QPainter& painter, int pageWidth, int pageHeight, TPdfPictures* pictures = nullptr);

    // The whole sheet of paper in dots, portrait.
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }

    // Size in points, style and colour count; the face resolves as on screen.
    TFont Font;

    // The text's top-left corner at (x, y).
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    // From one line of the font to the next.
    int LineHeight() const;
    void FillRect(const TRect& r, TColor color);
    // The graphic with every pixel a square of magnification dots.
    void Draw(int x, int y, const TGraphic& graphic, int magnification);

private:
    QPainter& m_painter;
    TPdfPictures* m_pictures { nullptr };
    int m_pageWidth { 0 };
    int m_pageHeight { 0 };
};

using TPageDrawer = std::function<void(TPageCanvas& canvas)>;

enum TPageFileType : uint8_t { ftPdf, ftPng };

// Writes the page as one file, as WriteWholeFile writes every file: whole
// or not at all, never through a link another user laid in a shared folder,
// never over anything but a regular file. Raises Exception with the reason
// on failure.
void SavePage(const std::string& fileName, TPageFileType type, TPaperSize paper, const std::string& title,
    const TPageDrawer& draw);

// What the print dialog decided.
struct TPrintRequest {
    std::string DocumentName;
    TPaperSize Paper { paA4 };
    // The printer chosen; starts as the system's default printer.
    std::string PrinterName;
    // When not empty, the page goes to a PDF file of this name instead.
    std::string OutputFileName;
};

// A print that did not happen: the printer refused the job, the print
// service could not be reached, or the page could not be started or ended.
class EPrintError : public Exception {
public:
    EPrintError(const std::string& printer, const std::string& reason)
        : Exception(reason)
        , Printer(printer)
    {
    }
    // The printer's name, or the file's name when printing to a file.
    std::string Printer;
};

// Shows the standard print dialog and prints the page on the printer chosen
// there. Returns false when the user cancels; raises EPrintError when the
// page was not printed. The print service is asked first, with a short
// limit: one that does not answer is an error before any dialog, for every
// call to it would wait out the library's long limits with the windows
// frozen. Where no printer is found, the dialog says so above its choices
// (printing to a file is left) and adds the hint, what else can be done
// with the page; the hint follows the reason of a service that does not
// answer, too.
bool PrintPage(const std::string& documentName, TPaperSize paper, const TPageDrawer& draw,
    const std::string& hint = {});

// Replaces the person who answers the print dialog: the answerer may change
// the request and returns whether to print. An empty answerer restores the
// real dialog. Returns the previous answerer.
using TPrintDialogAnswerer = std::function<bool(TPrintRequest& request)>;
TPrintDialogAnswerer SetPrintDialogAnswerer(TPrintDialogAnswerer answerer);
