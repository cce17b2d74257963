#include "pixels/DJEncoderRegistration.h"

#include <memory>
#include <new>
#include <vector>

#include "pixels/CodecLock.h"
#include "pixels/DJEncoderBaseline.h"
#include "pixels/DJEncoderExtended.h"
#include "pixels/DJEncoderLossless.h"
#include "pixels/DJEncoderP14SV1.h"
#include "pixels/DJEncoderProgressive.h"
#include "pixels/DJEncoderSpectralSelection.h"
#include "pixels/DcmCodecList.h"
#include "pixels/JpegToolkitLog.h"

namespace jcodec {

namespace {

struct Registered {
    std::unique_ptr<DJCodecParameter> parameter;
    std::vector<std::unique_ptr<DJCodecEncoder>> encoders;
};

// Guarded by the codec lock.
std::unique_ptr<Registered> s_registered;

template <class Kind> void Add(Registered& r) {
    std::unique_ptr<DJCodecEncoder> encoder(new (std::nothrow) Kind);
    if (encoder && DcmCodecList::registerCodec(encoder.get(), nullptr, r.parameter.get()).good())
        r.encoders.push_back(std::move(encoder));
}

} // namespace

void DJEncoderRegistration::registerCodecs() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    if (s_registered)
        return;
    try {
        QuietToolkitLog();
        auto r = std::make_unique<Registered>();
        r->parameter = std::make_unique<DJCodecParameter>(
            ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default,
            OFFalse /*pred6 workaround*/, OFFalse /*cornell workaround*/,
            OFFalse /*force one fragment per frame*/, OFTrue /*optimise Huffman*/, 0 /*smoothing*/,
            0 /*forced bits*/, 0 /*fragment size*/, OFTrue /*offset table*/, ESS_444, OFFalse /*YBR 4:2:2*/,
            OFFalse /*secondary capture*/, 0, 0, 0.0, 0.0, 0, 0, 0, 0, OFTrue /*pixel values*/,
            OFFalse /*modality rescale*/);
        Add<DJEncoderBaseline>(*r);
        Add<DJEncoderExtended>(*r);
        Add<DJEncoderSpectralSelection>(*r);
        Add<DJEncoderProgressive>(*r);
        Add<DJEncoderLossless>(*r);
        Add<DJEncoderP14SV1>(*r);
        s_registered = std::move(r);
    } catch (...) {
    }
}

void DJEncoderRegistration::cleanup() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    if (!s_registered)
        return;
    for (const auto& encoder : s_registered->encoders)
        DcmCodecList::deregisterCodec(encoder.get());
    s_registered.reset();
}

bool DJEncoderRegistration::isRegistered() {
    CSingleLock lock(&sl_jpeg_compression, TRUE);
    return s_registered != nullptr;
}

} // namespace jcodec
