#include "pixels/DJDecoderRegistration.h"

#include "pixels/CodecCaller.h"
#include "pixels/DJDecoderBaseline.h"
#include "pixels/DJDecoderExtended.h"
#include "pixels/DJDecoderLossless.h"
#include "pixels/DJDecoderP14SV1.h"
#include "pixels/DJDecoderProgressive.h"
#include "pixels/DJDecoderSelection.h"

namespace jcodec {

namespace {

std::unique_ptr<DJCodecParameter> MakeParameter() {
    return std::make_unique<DJCodecParameter>(
        ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_colorByPixel,
        OFFalse /*pred6 workaround*/, OFFalse /*cornell workaround*/,
        OFFalse /*force one fragment per frame*/, OFFalse /*optimise Huffman*/, 0 /*smoothing*/,
        0 /*forced bits*/, 0 /*fragment size*/, OFTrue /*offset table*/, ESS_444, OFFalse /*YBR 4:2:2*/,
        OFFalse /*secondary capture*/, 0, 0, 0.0, 0.0, 0, 0, 0, 0, OFTrue /*pixel values*/,
        OFFalse /*modality rescale*/);
}

} // namespace

void DJDecoderRegistration::registerCodecs() {
    CurrentCaller()
        .decoders.Register<DJDecoderBaseline, DJDecoderExtended, DJDecoderSpectralSelection,
                           DJDecoderProgressive, DJDecoderLossless, DJDecoderP14SV1>(MakeParameter);
}

void DJDecoderRegistration::cleanup() {
    CurrentCaller().decoders.Cleanup();
}

bool DJDecoderRegistration::isRegistered() {
    return CurrentCaller().decoders.IsRegistered();
}

} // namespace jcodec
