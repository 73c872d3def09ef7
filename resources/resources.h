#pragma once

#include <cstddef>

// The board photograph, a progressive JPEG built into the program.
extern const unsigned char kBoardPhoto[];
extern const std::size_t kBoardPhotoSize;
