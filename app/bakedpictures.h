// Pictures turned into pixels when the program is built (assets/draw/
// bakepictures.cpp): opaque, 32 bits per pixel (0xffRRGGBB), row after row.
#pragma once

#include <QtGlobal>

namespace vendaro
{

struct BakedPicture {
    const char16_t *path; // resource path, ":/assets/…"
    int width;
    int height;
    const quint32 *pixels;
};

extern const BakedPicture bakedPictures[];
extern const int bakedPictureCount;

} // namespace vendaro
