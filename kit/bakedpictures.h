// Pictures turned into pixels when the program is built (assets/draw/
// bakepictures.cpp): 32 bits per pixel, row after row; 0xffRRGGBB when the
// picture is opaque, otherwise with the colours premultiplied by alpha.
#pragma once

#include <QtGlobal>

namespace vendaro
{

struct BakedPicture {
    const char16_t *path; // resource path, ":/assets/…"
    int width;
    int height;
    bool opaque;
    const quint32 *pixels;
};

extern const BakedPicture bakedPictures[];
extern const int bakedPictureCount;

} // namespace vendaro
