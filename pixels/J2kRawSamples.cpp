/*
 * Copies samples between a pixel-interleaved byte buffer and OpenJPEG's separate planes of 32-bit
 * integers, one plane per component. Both directions walk one component at a time, stepping over
 * the other components of each pixel. The import allocates a new image and hands it to the caller.
 * The export checks every component it will copy before it writes the first byte, so a refusal
 * leaves the buffer as it was.
 */
#include "pixels/J2kRawSamples.h"

#include <algorithm>

#include "dicomlib/CLogFile.h"

namespace {

// The value of `precision` bits held in a wider sample: sign-extended or masked.
int32_t KeepBits(uint32_t raw, uint32_t precision, bool isSigned) {
    // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own. A
    // precision of 12 gives 0xFFF.
    const uint32_t mask = precision >= 32 ? 0xFFFFFFFFu : (1u << precision) - 1;
    raw &= mask;
    // With 12 bits, 0xFFF has bit 11 set and becomes 4095 - 4096 = -1, while 0x7FF stays 2047.
    if (isSigned && precision > 0 && precision < 32 && (raw >> (precision - 1)) & 1)
        return static_cast<int32_t>(int64_t{raw} - (int64_t{1} << precision));
    return static_cast<int32_t>(raw);
}

} // namespace

OpjImagePtr ImportRawSamples(const BYTE* bytes, uint64_t length, uint32_t width, uint32_t height,
                             bool isSigned, uint32_t components, uint32_t precision,
                             uint32_t bytesPerSample) {
    if (!bytes || width == 0 || height == 0 || (components != 1 && components != 3) ||
        (bytesPerSample != 1 && bytesPerSample != 2) || precision == 0 || precision > 8 * bytesPerSample)
        return nullptr;
    // Widened before multiplying, so the pixel count is not cut to 32 bits.
    const uint64_t pixels = uint64_t{width} * height;
    if (length < pixels * components * bytesPerSample)
        return nullptr;
    opj_image_cmptparm_t parameters[3] = {};
    for (uint32_t c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = width;
        parameters[c].h = height;
        parameters[c].prec = precision;
        parameters[c].sgnd = isSigned ? 1 : 0;
    }
    OpjImagePtr image(
        opj_image_create(components, parameters, components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image)
        return nullptr;
    // opj_image_create sets up the components but not the image area, which the encoder reads from
    // these corners.
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    for (uint32_t c = 0; c < components; ++c)
        if (!image->comps[c].data)
            return nullptr;
    const uint64_t step = uint64_t{components} * bytesPerSample;
    for (uint32_t c = 0; c < components; ++c) {
        OPJ_INT32* out = image->comps[c].data;
        // Component c starts c samples into the first pixel. In 16-bit colour, green starts at
        // byte 2 and each step moves 6 bytes.
        const BYTE* in = bytes + uint64_t{c} * bytesPerSample;
        if (bytesPerSample == 1) {
            for (uint64_t p = 0; p < pixels; ++p, in += step)
                out[p] = KeepBits(in[0], precision, isSigned);
        } else {
            for (uint64_t p = 0; p < pixels; ++p, in += step)
                out[p] = KeepBits(uint32_t{in[0]} | uint32_t{in[1]} << 8, precision, isSigned);
        }
    }
    return image;
}

int ExportRawSamples(const opj_image_t* image, BYTE* buffer, uint64_t capacity, uint32_t bytesPerSample,
                     int isSigned) {
    if (!image || !buffer || image->numcomps == 0 || !image->comps ||
        (bytesPerSample != 1 && bytesPerSample != 2))
        return -1;
    uint32_t components = 0;
    if (image->numcomps == 1) {
        components = 1;
    } else if (image->numcomps >= 3) {
        // Components after the third, such as an alpha plane, are not exported.
        components = 3;
    } else {
        gLogFile.LOG_fn_Write("jpeg2000 decode: unsupported color space");
        return -1;
    }
    const opj_image_comp_t& first = image->comps[0];
    for (uint32_t c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        // One pixel count and one index serve every plane below, so a smaller, subsampled plane
        // would be read past its end.
        if (!comp.data || comp.x0 != first.x0 || comp.y0 != first.y0 || comp.dx != first.dx ||
            comp.dy != first.dy || comp.w != first.w || comp.h != first.h) {
            gLogFile.LOG_fn_Write("jpeg2000 decode: the components do not share one geometry");
            return -1;
        }
        if (comp.prec == 0 || comp.prec > 8 * bytesPerSample)
            return -1;
    }
    const uint64_t pixels = uint64_t{first.w} * first.h;
    if (pixels == 0 || pixels * components * bytesPerSample > capacity)
        return -1;
    for (uint32_t c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        // The range for 12 bits is -2048 to 2047 when signed and 0 to 4095 when unsigned.
        const int64_t low = comp.sgnd ? -(int64_t{1} << (comp.prec - 1)) : 0;
        const int64_t high = comp.sgnd ? (int64_t{1} << (comp.prec - 1)) - 1 : (int64_t{1} << comp.prec) - 1;
        // A stream labelled with the other sign holds the same bits of precision: they are read again as the
        // dataset's samples, sign-extended exactly when it says they are signed.
        const bool relabel = isSigned >= 0 && (isSigned != 0) != (comp.sgnd != 0);
        const int64_t mask = (int64_t{1} << comp.prec) - 1, signBit = int64_t{1} << (comp.prec - 1);
        BYTE* out = buffer + uint64_t{c} * bytesPerSample;
        const uint64_t step = uint64_t{components} * bytesPerSample;
        for (uint64_t p = 0; p < pixels; ++p, out += step) {
            // Clamping comes before masking: an unsigned 12-bit 4100 becomes 4095, whereas the
            // mask alone would wrap it to 4.
            int64_t value = std::clamp<int64_t>(comp.data[p], low, high);
            if (relabel) {
                // With 8 bits, a signed stream's -1 becomes 255 for an unsigned dataset, and an
                // unsigned stream's 200 becomes 200 - 256 = -56 for a signed one.
                value &= mask;
                if (isSigned && (value & signBit))
                    value -= int64_t{1} << comp.prec;
            }
            // The low bytes of the two's complement value are written, so the sign also fills the
            // bits above the precision: -1 is stored as FF FF in two bytes.
            const auto v = static_cast<uint32_t>(value);
            out[0] = static_cast<BYTE>(v);
            if (bytesPerSample == 2)
                out[1] = static_cast<BYTE>(v >> 8);
        }
    }
    return 0;
}
