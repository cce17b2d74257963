#pragma once
// Vessel edges for the coronary measurement: the region of one frame is smoothed and differentiated with
// binomial kernels, each pixel's neighbourhood is matched against an ideal straight step edge in its
// gradient direction, the match is combined with the rank of the gradient magnitude, only maxima across the
// edge are kept, and the maxima are linked into chains by a two-threshold hysteresis. The result is a byte
// map of the whole frame, 255 at edge pixels.
//
// The map's rows are the frame's stored rows: grey frames are stored bottom-up, so image row y is map row
// rows - 1 - y. A colour frame is turned into grey samples in the same row order first.
//
// Pure computation; the only shared state, the templates, is built once and then only read: one engine per
// run, on any thread.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"

class DcmData;

class QcaEdgeEngine {
public:
    static constexpr int kHalfWidth = 10;                    // r
    static constexpr int kTemplateSize = 2 * kHalfWidth + 1; // T
    static constexpr int kTemplateCount = 361;               // one per whole degree, -180 to +180
    static constexpr int kMinimumChain = 5;                  // pixels; shorter chains are dropped

    QcaEdgeEngine();
    ~QcaEdgeEngine();
    QcaEdgeEngine(const QcaEdgeEngine&) = delete;
    QcaEdgeEngine& operator=(const QcaEdgeEngine&) = delete;

    // Edges of stored frame n (from 1) of the dataset inside `region` (normalised in place; null: the whole
    // frame). Null when the frame is not held, its block is too small or its samples are neither grey nor
    // colour.
    std::unique_ptr<BYTE[]> DetectEdges(int frameNumber, const DcmData& data, CRect* region);
    // The same on signed 16-bit samples, columns x rows in row order. The region is normalised and held
    // within the frame (right and bottom excluded). With a path (frame coordinates), edges are looked for
    // only within `reach` pixels of it: the ranks still count the whole region. Null for a frame of no
    // pixels or no memory.
    std::unique_ptr<BYTE[]> DetectEdges(const int16_t* frame, int columns, int rows, CRect* region,
                                        const std::vector<CPoint>* path = nullptr, int reach = 0);

    // The hysteresis alone, on maxima maps (rank and match, 0 where no maximum) of width x height: chains
    // started by a strong pixel and grown through weak ones, kept when they hold kMinimumChain pixels, set to
    // 255 in `edges` (width x height). Tracing walks an explicit work list, never the call stack.
    static void LinkChains(const float* rank, const float* match, int width, int height, BYTE* edges);

    // One pass of the gradient alone: the correlation Σk f(· + k) K[k + r] of `in` (width x height) with a
    // kernel of T taps along the rows (`alongRows`) or down the columns, into `out` (the same size) where the
    // kernel's window lies inside; the rest of `out` is left as it is. Each output is one running sum taken
    // in the kernel's order, whatever vector lanes and threads compute it.
    static void Correlate(const float* in, int width, int height, const double* kernel, bool alongRows,
                          float* out);

    const double* GetTemplate(int degree) const; // degree -180 .. 180, else null
    const std::array<double, kTemplateSize>& GetSmoothingKernel() const { return m_k0; }
    const std::array<double, kTemplateSize>& GetDerivativeKernel() const { return m_k1; }

private:
    // kTemplateCount templates of T x T, row order, shared by every engine.
    static const std::vector<double>& Templates();

    std::array<double, kTemplateSize> m_k0{}; // K0: binomial coefficients of order 2r over 2^(2r)
    std::array<double, kTemplateSize> m_k1{}; // K1: (2i / r) K0
};

// The grey samples of stored frame n (from 1) as the engine reads them, in stored row order: a grey frame's
// own samples, a colour frame turned into grey. Empty when the frame is not held, its block is too small or
// its samples are neither grey nor colour.
std::vector<int16_t> GreyFrameSamples(int frameNumber, const DcmData& data);

// A colour stored frame (3 bytes a pixel) as grey samples; bitmapOrder: the frame holds its rows bottom-up
// in blue, green, red order, else top-down in red, green, blue order. The grey samples are bottom-up either
// way, as grey frames are stored.
std::vector<int16_t> GreyFromColourFrame(const BYTE* frame, int columns, int rows, bool bitmapOrder);
