#pragma once
// The raw-sample routines between the dataset's native frames and OpenJPEG's image model: samples are
// pixel-interleaved, one or two bytes each (little endian, as the dataset lays them out); one component is
// grey, three are red, green and blue.
#include <cstdint>

#include "pixels/J2kStreams.h"

// An image of `components` components (1 or 3) from width x height pixels of native samples. Each value is
// kept to `precision` bits (sign-extended when signed), as the code stream declares them. Null when the
// parameters are not valid or the bytes fall short; the caller's bytes are never changed.
OpjImagePtr ImportRawSamples(const BYTE* bytes, uint64_t length, uint32_t width, uint32_t height,
                             bool isSigned, uint32_t components, uint32_t precision, uint32_t bytesPerSample);

// The decoded image's samples into `buffer`, pixel-interleaved, bytesPerSample bytes each: one component
// (grey), or components 0 to 2 (colour) of three or more. Each value is clamped to the range of its
// precision. With isSigned 0 or 1 (the dataset's Pixel Representation), a component whose stream declares the
// other sign has its bits of precision read as the dataset's samples (sign-extended exactly when signed); -1
// keeps each stream's own sign. 0, or -1 when the components differ in geometry, their depth needs more
// bytes, or the buffer is too small.
int ExportRawSamples(const opj_image_t* image, BYTE* buffer, uint64_t capacity, uint32_t bytesPerSample,
                     int isSigned = -1);
