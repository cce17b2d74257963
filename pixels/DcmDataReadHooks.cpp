// The steps of the header reader that the pixel pipeline provides: the overlay texts, the image plane, the
// mask subtraction table and the display shutters taken from the dataset.
#include "dicomlib/DcmData.h"

bool DcmData::HookOverlayTexts() {
    return BuildAnnotationTexts();
}

bool DcmData::HookImagePlane() {
    m_imagePlane.SetFromDataset(this); // a dataset without a plane still loads
    return true;
}

bool DcmData::HookMaskSubtraction() {
    return ReadMaskSubtraction() == 1;
}

bool DcmData::HookDisplayShutters() {
    ReadDisplayShutters(); // never fails: no shutter, or a shutter that cannot be built, shows the image whole
    return true;
}
