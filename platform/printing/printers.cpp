#include "platform/printers.h"

#include "platform/core/file_writer.h"
#include "platform/core/qt_text.h"
#include "platform/printing/print_service.h"
#include "platform/graphics/qt_font.h"
#include "platform/printing/qt_pdf_pictures.h"
#include "platform/core/worker_call.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

TPrintDialogAnswerer g_printAnswerer;

QPageSize PageSizeOf(TPaperSize paper)
{
    return QPageSize(paper == paLetter ? QPageSize::Letter : QPageSize::A4);
}


// Font heights are screen pixels at 96 per inch; on paper they keep their size
// in points.
QFont PageFont(const TFont& font)
{
    QFont result = ToQFont(font);
    const int height = font.Height() != 0 ? std::abs(font.Height()) : 11;
    result.setPixelSize(std::max(1, RoundHalfEven(height * double(TPageCanvas::Resolution) / 96.0)));
    // Without ligatures, so the words of a PDF read back and search as typed.
    result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

// The painter's units are dots at 300 per inch, on white paper.
void PaintPage(QPainter& painter, QSize dots, const TPageDrawer& draw, TPdfPictures* pictures = nullptr)
{
    // Pictures are embedded as they are, never re-encoded with a lossy
    // compression or smoothed.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    TPageCanvas canvas(painter, dots.width(), dots.height(), pictures);
    draw(canvas);
}

} // namespace

TPaperSize LocalePaperSize()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? paLetter : paA4;
}

// --- Page canvas ---------------------------------------------------------------

TPageCanvas::TPageCanvas(QPainter& painter, int pageWidth, int pageHeight, TPdfPictures* pictures)
    : m_painter(painter)
    , m_pictures(pictures)
    , m_pageWidth(pageWidth)
    , m_pageHeight(pageHeight)
{
}

void TPageCanvas::TextOut(int x, int y, std::string_view text)
{
    const QFont font = PageFont(Font);
    m_painter.setFont(font);
    const TColor color = ColorToRGB(Font.Color());
    m_painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    m_painter.drawText(QPoint(x, y + QFontMetrics(font, m_painter.device()).ascent()), ToQString(text));
}

int TPageCanvas::TextWidth(std::string_view text) const
{
    return QFontMetrics(PageFont(Font), m_painter.device()).horizontalAdvance(ToQString(text));
}

int TPageCanvas::LineHeight() const { return QFontMetrics(PageFont(Font), m_painter.device()).lineSpacing(); }

void TPageCanvas::FillRect(const TRect& r, TColor color)
{
    color = ColorToRGB(color);
    m_painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
        QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}

namespace {

// The picture with every pixel a square of factor by factor pixels, each
// opaque: our bitmaps leave the fourth byte to chance, and paper takes every
// pixel as opaque. Made in one pass, for a page picture takes megabytes.
QImage Magnified(const QImage& image, int factor)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage result(source.width() * factor, source.height() * factor, QImage::Format_RGB32);
    if (result.isNull())
        throw EOutOfResources("Not enough memory for a picture on the page.");
    const int width = source.width();
    const int height = source.height();
    const std::size_t rowBytes = std::size_t(result.width()) * sizeof(QRgb);
    for (int row = 0; row < height; ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(row * factor));
        if (factor == 1)
            std::transform(from, from + width, to, [](QRgb pixel) { return pixel | 0xFF000000u; });
        else
            for (int column = 0; column < width; ++column)
                to = std::fill_n(to, factor, from[column] | 0xFF000000u);
        for (int copy = 1; copy < factor; ++copy)
            std::memcpy(result.scanLine(row * factor + copy), result.constScanLine(row * factor), rowBytes);
    }
    return result;
}

} // namespace

void TPageCanvas::Draw(int x, int y, const TGraphic& graphic, int magnification)
{
    const QImage* image = graphic.Image();
    if (!image || image->isNull() || magnification < 1)
        return;
    const QRect target(x, y, image->width() * magnification, image->height() * magnification);
    const QPaintEngine* engine = m_painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf) {
        // A PDF holds the picture once, compressed, and scales it itself; every
        // pixel it holds costs compression time. A viewer at 200% on a 96-dpi
        // screen shows the page at 192 dpi: a picture held at least that fine
        // is only ever shrunk there, never smoothed by the viewer's enlarging,
        // so it keeps its sharp squares up to that zoom.
        constexpr int kSharpDotsPerInch = 2 * 96;
        const int held = std::min(magnification,
            (magnification * kSharpDotsPerInch + TPageCanvas::Resolution - 1) / TPageCanvas::Resolution);
        if (m_pictures)
            m_pictures->Draw(m_painter, target, *image, held);
        else
            m_painter.drawImage(target, Magnified(*image, held));
        return;
    }
    m_painter.drawImage(target.topLeft(), Magnified(*image, magnification));
}

// --- Files -------------------------------------------------------------------------

void SavePage(const std::string& fileName, TPageFileType type, TPaperSize paper, const std::string& title,
    const TPageDrawer& draw)
{
    // The page is made in memory, then written in one go.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QPageSize pageSize = PageSizeOf(paper);
    const QSize dots = pageSize.sizePixels(TPageCanvas::Resolution);
    if (type == ftPdf) {
        QPdfWriter writer(&buffer);
        writer.setResolution(TPageCanvas::Resolution);
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QCoreApplication::applicationName());
        TPdfPictures pictures;
        QPainter painter;
        if (!painter.begin(&writer))
            throw Exception("The PDF document could not be started.");
        // SETTINGS_PDF_PICTURES=toolkit leaves the pictures to the engine, to
        // show what writing them ourselves buys (bench/command_line.sh).
        const char* way = std::getenv("SETTINGS_PDF_PICTURES");
        PaintPage(painter, dots, draw, way && std::strcmp(way, "toolkit") == 0 ? nullptr : &pictures);
        painter.end();
        pictures.Finish(bytes);
    } else {
        QImage image(dots, QImage::Format_RGB32);
        if (image.isNull())
            throw EOutOfResources("Not enough memory for the page.");
        image.fill(Qt::white);
        const int dotsPerMetre = RoundHalfEven(TPageCanvas::Resolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.setText(QStringLiteral("Title"), QString::fromStdString(title));
        {
            QPainter painter(&image);
            PaintPage(painter, dots, draw);
        }
        if (!image.save(&buffer, "PNG"))
            throw Exception("The PNG image could not be encoded.");
    }

    WriteWholeFile(fileName, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// --- Printing ------------------------------------------------------------------

namespace {

// Asked with the windows painting meanwhile.
TServiceCheck CheckServiceOnWorker()
{
    TServiceCheck check;
    CallOnWorker([&check] { check = CheckPrintService(); });
    return check;
}

std::string WithHint(const std::string& text, const std::string& hint)
{
    return hint.empty() ? text : text + "\n" + hint;
}

// A line above the dialog's choices, read with them by a screen reader.
void AddNote(QPrintDialog& dialog, const std::string& note)
{
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    if (!layout)
        return;
    auto* label = new QLabel(QString::fromStdString(note), &dialog);
    label->setWordWrap(true);
    layout->insertWidget(0, label);
}

// The standard print dialog, which asks the service before it takes its
// Print: handing the choices to the printer asks the service again, on the
// window's thread, with the library's long limits.
class TPrintDialog : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;

    // The printer chosen when the service did not answer Print; empty when
    // it answered.
    const std::string& SilentPrinter() const { return m_silentPrinter; }
    const TServiceCheck& Service() const { return m_service; }

    void accept() override
    {
        m_service = CheckServiceOnWorker();
        if (m_service.Reach == srSilent) {
            // The dialog's own list of printers, by its name in the toolkit.
            const auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
            m_silentPrinter = (printers ? printers->currentText() : printer()->printerName()).toStdString();
            reject();
            return;
        }
        QPrintDialog::accept();
    }

private:
    TServiceCheck m_service;
    std::string m_silentPrinter;
};

} // namespace

bool PrintPage(const std::string& documentName, TPaperSize paper, const TPageDrawer& draw, const std::string& hint)
{
    // Before the printer below asks the service for its default printer.
    if (const TServiceCheck service = CheckServiceOnWorker(); service.Reach == srSilent)
        throw EPrintError("", WithHint(service.Reason(), hint));

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(documentName));
    printer.setPageSize(PageSizeOf(paper));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The page is laid out with margins of its own, the same on paper as in a file.
    printer.setFullPage(true);
    // As chosen, even when the printer does not take the name.
    QString printerName;
    std::string outputFileName;
    if (g_printAnswerer) {
        TPrintRequest request { documentName, paper, QPrinterInfo::defaultPrinterName().toStdString(), {} };
        const TPrintDialogAnswerer answerer = g_printAnswerer;
        if (!answerer(request))
            return false;
        paper = request.Paper;
        printer.setPageSize(PageSizeOf(paper));
        outputFileName = request.OutputFileName;
        if (outputFileName.empty()) {
            printerName = QString::fromStdString(request.PrinterName);
            printer.setPrinterName(printerName);
        }
    } else {
        TPrintDialog dialog(&printer, QApplication::activeWindow());
        // Then the dialog offers only a file, without a word why.
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            AddNote(dialog, WithHint("No printer was found: the page can be printed to a PDF file only.", hint));
        if (dialog.exec() != QDialog::Accepted) {
            if (!dialog.SilentPrinter().empty())
                throw EPrintError(dialog.SilentPrinter(), dialog.Service().Reason());
            return false;
        }
        printerName = printer.printerName();
        if (printer.outputFormat() == QPrinter::PdfFormat)
            outputFileName = printer.outputFileName().toStdString();
        paper = printer.pageLayout().pageSize().id() == QPageSize::Letter ? paLetter : paA4;
    }

    if (!outputFileName.empty()) {
        // Printing to a file is saving the page: written safely, with the
        // system's reason when it fails.
        try {
            SavePage(outputFileName, ftPdf, paper, documentName, draw);
        } catch (const std::exception& error) {
            throw EPrintError(outputFileName, error.what());
        }
        return true;
    }

    // An empty or unknown printer takes the page without a word and prints nothing.
    if (printerName.isEmpty())
        throw EPrintError("", "No printer is chosen, or none is installed.");
    const std::string name = printerName.toStdString();
    // The service may have stopped while the dialog was open.
    if (const TServiceCheck service = CheckServiceOnWorker(); service.Reach != srAnswers)
        throw EPrintError(name, service.Reason());
    // Asked of the print service now, not when the dialog opened: a printer
    // removed since is told apart from a service that stopped.
    const bool installed = QPrinterInfo::availablePrinterNames().contains(printerName);
    if (const TServiceAnswer listing = LastServiceAnswer(); listing.Unreachable())
        throw EPrintError(name, listing.Reason());
    if (!installed || !printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat
        || printer.printerName() != printerName)
        throw EPrintError(name, "The printer is not installed.");

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrintError(name, "The printer could not start printing.");
    const double scale = printer.resolution() / double(TPageCanvas::Resolution);
    painter.scale(scale, scale);
    PaintPage(painter, printer.pageLayout().fullRectPixels(TPageCanvas::Resolution).size(), draw);
    if (!painter.end())
        throw EPrintError(name, "The printer could not finish printing.");
    if (const TServiceAnswer submission = LastServiceAnswer(); submission.Failed()) {
        std::string reason = submission.Reason();
        if (submission.NotAcceptingJobs())
            if (const std::string given = OperatorReason(name); !given.empty())
                reason += "\nReason given: " + given;
        throw EPrintError(name, reason);
    }
    return true;
}

TPrintDialogAnswerer SetPrintDialogAnswerer(TPrintDialogAnswerer answerer)
{
    return std::exchange(g_printAnswerer, std::move(answerer));
}
