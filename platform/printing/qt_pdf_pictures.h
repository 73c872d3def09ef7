#pragma once

// Platform side of the pictures of a PDF file: the toolkit's PDF engine
// compresses every picture at a slow fixed level and knows nothing of their
// shape, though most of a page's pixels are copies (a magnified picture is
// squares of one colour, a drawing runs of one colour and rows like the one
// above). So the engine is given a one-pixel stand-in for each picture, and
// once it has written the document the pictures are added as an update of
// it (a section appended at the end that replaces objects by number, as PDF
// editors save): each a lossless stream whose rows are told as differences
// from the pixel to the left or as repeats of the row above, compressed
// fast, each on a thread of its own from the moment it is drawn, while the
// engine goes on with the page and its fonts. Only code inside platform/
// includes this.

#include <QByteArray>
#include <QImage>

#include <future>
#include <vector>

class QPainter;
class QRect;

class TPdfPictures {
public:
    // Paints a stand-in over target and keeps the picture, every pixel to be
    // a square of factor by factor, opaque.
    void Draw(QPainter& painter, const QRect& target, const QImage& picture, int factor);
    // Puts the pictures in place of their stand-ins in the finished document.
    // Raises Exception when the document does not have the stand-ins, or a
    // picture could not be compressed.
    void Finish(QByteArray& document);

private:
    struct TPicture {
        qint64 Width { 0 };
        qint64 Height { 0 };
        // The picture's stream, compressed.
        std::future<QByteArray> Data;
    };
    std::vector<TPicture> m_pictures;
};

// The picture's pixels, every pixel a square of factor by factor, as the rows
// of a PDF image stream before compression: each row led by its predictor
// (as PNG numbers them, /Predictor 15), red, green and blue.
std::vector<char> PdfPictureRows(const QImage& picture, int factor);
