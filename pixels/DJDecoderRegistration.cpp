#include "pixels/DJDecoderRegistration.h"

#include <memory>
#include <new>
#include <vector>

#include "pixels/CodecLock.h"
#include "pixels/DJDecoderBaseline.h"
#include "pixels/DJDecoderExtended.h"
#include "pixels/DJDecoderLossless.h"
#include "pixels/DJDecoderP14SV1.h"
#include "pixels/DJDecoderProgressive.h"
#include "pixels/DJDecoderSpectralSelection.h"
#include "pixels/DcmCodecList.h"
#include "pixels/JpegToolkitLog.h"

namespace jcodec {

namespace {

struct Registered {
    std::unique_ptr<DJCodecParameter> parameter;
    std::vector<std::unique_ptr<DJCodecDecoder>> decoders;
};

// Guarded by the codec lock.
std::unique_ptr<Registered> s_registered;

template <class Kind> void Add(Registered& r) {
    std::unique_ptr<DJCodecDecoder> decoder(new (std::nothrow) Kind);
    if (decoder && DcmCodecList::registerCodec(decoder.get(), nullptr, r.parameter.get()).good())
        r.decoders.push_back(std::move(decoder));
}

} // namespace

void DJDecoderRegistration::registerCodecs() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    if (s_registered)
        return;
    try {
        QuietToolkitLog();
        auto r = std::make_unique<Registered>();
        r->parameter = std::make_unique<DJCodecParameter>(
            ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_colorByPixel,
            OFFalse /*pred6 workaround*/, OFFalse /*cornell workaround*/,
            OFFalse /*force one fragment per frame*/, OFFalse /*optimise Huffman*/, 0 /*smoothing*/,
            0 /*forced bits*/, 0 /*fragment size*/, OFTrue /*offset table*/, ESS_444, OFFalse /*YBR 4:2:2*/,
            OFFalse /*secondary capture*/, 0, 0, 0.0, 0.0, 0, 0, 0, 0, OFTrue /*pixel values*/,
            OFFalse /*modality rescale*/);
        Add<DJDecoderBaseline>(*r);
        Add<DJDecoderExtended>(*r);
        Add<DJDecoderSpectralSelection>(*r);
        Add<DJDecoderProgressive>(*r);
        Add<DJDecoderLossless>(*r);
        Add<DJDecoderP14SV1>(*r);
        s_registered = std::move(r);
    } catch (...) {
    }
}

void DJDecoderRegistration::cleanup() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    if (!s_registered)
        return;
    for (const auto& decoder : s_registered->decoders)
        DcmCodecList::deregisterCodec(decoder.get());
    s_registered.reset();
}

bool DJDecoderRegistration::isRegistered() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    return s_registered != nullptr;
}

} // namespace jcodec
