#pragma once
// The pixels of a dataset as the display bitmap turns and mirrors them: the stored frames, the shutter mask,
// rows and columns and the dataset's OrientationState (m_orientation) move together. A frame that is not
// loaded when the image turns is recorded as in the file's layout (SetFrameOrientation) and brought into
// step before it is shown or turned. Colour frames are prepared in the file's order (top row first, red
// first) and put in bitmap order (bottom row first, blue first) once each (recorded in the pixel state); a
// frame still in the file's order is turned all the same, its rows counted from the top.
#include "dicomlib/DcmData.h"
#include "pixels/OrientationTransform.h"

// Bytes per pixel of the stored frames: 3 for the colour kinds (PALETTE COLOR, RGB, YBR_FULL, YBR_RCT,
// YBR_ICT), 2 for one-sample grey images; 0 for anything else.
int StoredFrameBytesPerPixel(const DcmData& data);

// Stored frame n (from 1) is held: it has a block and, for frames loaded on demand, has been loaded.
bool IsStoredFrameLoaded(const DcmData& data, int frameNumber);

// The OrientationState the pixels of stored frame n are in.
OrientationState StoredFrameOrientation(const DcmData& data, int frameNumber);

bool IsStoredFrameInBitmapOrder(const DcmData& data, int frameNumber);

// Records that stored frame n (from 1) was freed: loaded again, it comes in the file's layout and order.
// False for a frame number below 1 or no memory for the record.
bool ForgetStoredFrameLayout(DcmData& data, int frameNumber);

// Puts colour stored frame n in bitmap order unless it is so already; true when it is afterwards, and
// true with nothing done for a grey image. False for a missing frame or one its block cannot hold.
bool PutStoredFrameInBitmapOrder(DcmData& data, int frameNumber);

// Turns stored frame n from the state it is in to m_orientation; true when it is there afterwards.
bool BringStoredFrameIntoStep(DcmData& data, int frameNumber);

// One step on the whole picture: every loaded frame (first put in bitmap order when asked, and brought
// into step), the shutter mask when it matches the image, m_orientation, and rows and columns for a turn.
// False, with the picture as it was, for an image without a loaded frame, a layout that cannot be turned
// (StoredFrameBytesPerPixel 0, a block too small, an unknown m_orientation) or no memory for frame 1.
bool StoredImageStep(DcmData& data, ViewStep step, bool bitmapOrder);
