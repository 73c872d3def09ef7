#include "platform/printing/qt_pdf_pictures.h"

#include "platform/classes.h"

#include <QPainter>
#include <QRect>

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

// Row predictors of a PDF image stream (as PNG numbers them).
constexpr char kFromLeft = 1;
constexpr char kFromAbove = 2;

// Every picture of the page is a one-pixel stand-in in the engine's
// document, and no other picture of the document has that size.
constexpr const char* kStandInHead = "/Subtype /Image\n/Width 1\n/Height 1\n";

// A compressor for the pictures of one document.
class TCompressor {
public:
    // The fastest level: the predictors leave runs of zeros, which any level
    // finds, and the photograph's own detail compresses little better at the
    // slower ones.
    TCompressor()
        : m_compressor(libdeflate_alloc_compressor(1))
    {
        if (!m_compressor)
            throw EOutOfResources("Not enough memory for a picture on the page.");
    }
    ~TCompressor() { libdeflate_free_compressor(m_compressor); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // The bytes in the zlib format, which a PDF's FlateDecode reads.
    QByteArray Compress(const std::vector<char>& bytes)
    {
        QByteArray result(qsizetype(libdeflate_zlib_compress_bound(m_compressor, bytes.size())), Qt::Uninitialized);
        const std::size_t size
            = libdeflate_zlib_compress(m_compressor, bytes.data(), bytes.size(), result.data(), std::size_t(result.size()));
        // The output was sized for the worst case, so it never runs short.
        if (size == 0)
            throw Exception("A picture on the page could not be compressed.");
        result.truncate(qsizetype(size));
        return result;
    }

private:
    libdeflate_compressor* m_compressor;
};

QByteArray Number(qint64 value) { return QByteArray::number(value); }

// The document's last cross-reference table and the trailer before it.
struct TTail {
    qint64 CrossReference { -1 };
    QByteArray TrailerKeys;
};

TTail ReadTail(const QByteArray& document)
{
    TTail tail;
    const qsizetype start = document.lastIndexOf("startxref");
    const qsizetype trailer = document.lastIndexOf("trailer", start);
    if (start < 0 || trailer < 0)
        return tail;
    const qsizetype open = document.indexOf("<<", trailer);
    const qsizetype close = document.lastIndexOf(">>", start);
    if (open < 0 || close < open)
        return tail;
    tail.TrailerKeys = document.mid(open + 2, close - open - 2).trimmed();
    bool ok = false;
    const qsizetype end = document.indexOf("%%EOF", start);
    tail.CrossReference = document.mid(start + 9, end < 0 ? -1 : end - start - 9).trimmed().toLongLong(&ok);
    if (!ok)
        tail.CrossReference = -1;
    return tail;
}

// The numbers of the stand-ins' objects, in the order they were drawn (the
// engine writes each picture's object as it is drawn).
std::vector<int> StandIns(const QByteArray& document)
{
    std::vector<int> numbers;
    for (qsizetype at = document.indexOf(kStandInHead); at >= 0; at = document.indexOf(kStandInHead, at + 1)) {
        const qsizetype object = document.lastIndexOf(" 0 obj", at);
        qsizetype digits = object;
        while (digits > 0 && document.at(digits - 1) >= '0' && document.at(digits - 1) <= '9')
            --digits;
        numbers.push_back(object < 0 || digits == object ? -1 : document.mid(digits, object - digits).toInt());
    }
    return numbers;
}

} // namespace

std::vector<char> PdfPictureRows(const QImage& picture, int factor)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const std::size_t rowBytes = 1 + std::size_t(width) * std::size_t(factor) * 3;
    // Zeros, with every row a repeat of the one above unless told otherwise.
    std::vector<char> rows(rowBytes * std::size_t(source.height()) * std::size_t(factor), 0);
    for (std::size_t at = 0; at < rows.size(); at += rowBytes)
        rows[at] = kFromAbove;
    for (int y = 0; y < source.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        if (y > 0 && std::memcmp(pixels, source.constScanLine(y - 1), std::size_t(width) * sizeof(QRgb)) == 0)
            continue;
        // Each pixel less the one to its left: a magnified pixel's copies
        // stay zeros.
        char* to = rows.data() + rowBytes * std::size_t(y) * std::size_t(factor);
        *to++ = kFromLeft;
        QRgb left = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            to[0] = char(qRed(pixel) - qRed(left));
            to[1] = char(qGreen(pixel) - qGreen(left));
            to[2] = char(qBlue(pixel) - qBlue(left));
            to += 3 * factor;
            left = pixel;
        }
    }
    return rows;
}

void TPdfPictures::Draw(QPainter& painter, const QRect& target, const QImage& picture, int factor)
{
    QImage standIn(1, 1, QImage::Format_RGB32);
    standIn.fill(Qt::white);
    painter.drawImage(target, standIn);
    // The copy shares the pixels; a later change to the caller's picture
    // copies them first, so the thread reads them unchanged.
    auto compress = [picture, factor] { return TCompressor().Compress(PdfPictureRows(picture, factor)); };
    // SETTINGS_PDF_PICTURES=unthreaded compresses them one after the other
    // as the document is finished, to show what the threads buy.
    const char* way = std::getenv("SETTINGS_PDF_PICTURES");
    const std::launch launch = way && std::strcmp(way, "unthreaded") == 0 ? std::launch::deferred : std::launch::async;
    std::future<QByteArray> data;
    try {
        data = std::async(launch, compress);
    } catch (const std::system_error&) {
        // No thread to be had: compressed when the document is finished.
        data = std::async(std::launch::deferred, compress);
    }
    m_pictures.push_back({ qint64(picture.width()) * factor, qint64(picture.height()) * factor, std::move(data) });
}

void TPdfPictures::Finish(QByteArray& document)
{
    if (m_pictures.empty())
        return;
    const TTail tail = ReadTail(document);
    const std::vector<int> standIns = StandIns(document);
    if (tail.CrossReference < 0 || standIns.size() != m_pictures.size()
        || std::find(standIns.begin(), standIns.end(), -1) != standIns.end())
        throw Exception("The pictures could not be put into the PDF document.");

    if (!document.endsWith('\n'))
        document += '\n';
    std::vector<qint64> offsets;
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        TPicture& picture = m_pictures[i];
        const QByteArray data = picture.Data.get();
        const QByteArray columns = Number(picture.Width);
        offsets.push_back(document.size());
        document += Number(standIns[i]) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " + columns
            + "\n/Height " + Number(picture.Height)
            + "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /FlateDecode\n"
              "/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns "
            + columns + " >>\n/Length " + Number(data.size()) + "\n>>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    const qint64 crossReference = document.size();
    document += "xref\n";
    for (std::size_t i = 0; i < m_pictures.size(); ++i)
        document += Number(standIns[i]) + " 1\n" + QByteArray::number(offsets[i]).rightJustified(10, '0')
            + " 00000 n \n";
    document += "trailer\n<<\n" + tail.TrailerKeys + "\n/Prev " + Number(tail.CrossReference) + "\n>>\nstartxref\n"
        + Number(crossReference) + "\n%%EOF\n";
}
