#include "pixels/DJEncoderRegistration.h"

#include "pixels/CodecCaller.h"
#include "pixels/DJEncoderBaseline.h"
#include "pixels/DJEncoderExtended.h"
#include "pixels/DJEncoderLossless.h"
#include "pixels/DJEncoderP14SV1.h"
#include "pixels/DJEncoderProgressive.h"
#include "pixels/DJEncoderSelection.h"

namespace jcodec {

namespace {

std::unique_ptr<DJCodecParameter> MakeParameter() {
    return std::make_unique<DJCodecParameter>(
        ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default,
        OFFalse /*pred6 workaround*/, OFFalse /*cornell workaround*/,
        OFFalse /*force one fragment per frame*/, OFTrue /*optimise Huffman*/, 0 /*smoothing*/,
        0 /*forced bits*/, 0 /*fragment size*/, OFTrue /*offset table*/, ESS_444, OFFalse /*YBR 4:2:2*/,
        OFFalse /*secondary capture*/, 0, 0, 0.0, 0.0, 0, 0, 0, 0, OFTrue /*pixel values*/,
        OFFalse /*modality rescale*/);
}

} // namespace

void DJEncoderRegistration::registerCodecs() {
    CurrentCaller()
        .encoders.Register<DJEncoderBaseline, DJEncoderExtended, DJEncoderSpectralSelection,
                           DJEncoderProgressive, DJEncoderLossless, DJEncoderP14SV1>(MakeParameter);
}

void DJEncoderRegistration::cleanup() {
    CurrentCaller().encoders.Cleanup();
}

bool DJEncoderRegistration::isRegistered() {
    return CurrentCaller().encoders.IsRegistered();
}

} // namespace jcodec
