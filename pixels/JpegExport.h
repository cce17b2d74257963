#pragma once
// One frame of a DICOM file written as a JPEG file, as the image shows right after loading (its own window,
// its mask subtracted), and the JPEG file writer behind it (the IJG library, libjpeg-turbo's build).
#include <cstdio>

#include "platform/win32/wintypes.h"

struct jpeg_common_struct;

// Reads the file, loads frame `frame` (from 1) and its mask frame on demand, builds the 8-bit display buffer
// with the image's own window, makes it RGB top row first, and writes it as a quality-90 JPEG file: 1 when
// the file was written, 0 otherwise (an empty path, an unreadable file or frame, a frame 0 or beyond the
// frames, a palette colour image, a write failure: no file is left then). The monitor correction of this
// workstation is not applied: the file is the same on every machine. Runs under the module's codec lock,
// which it takes itself.
int ExportDicomToJpeg(const char* dicomPath, const char* jpegPath, WORD frame);

// Writes `pixels` (height rows from the top, each width x components interleaved 8-bit samples) as a JPEG
// file of the quality (baseline tables), its colour space taken from colourType in the PhotometricCode
// numbering (1, 2 grey; 4, 6 RGB, stored as R, G, B without conversion; 7 CMYK; 8 to 10 YCbCr; else
// unknown), every component sampled 1 x 1. The file goes through the outputs' one road
// (platform/win32/output_file.h): written aside in the folder of the file it replaces and put in place whole,
// so a failure leaves no file (and an existing target as it was); a symbolic link to a file has that file
// replaced; a target that is no file (a folder, a FIFO, a device) is refused unopened. Nothing is shown: a
// target that refuses the file leaves its cause in winfile::LastOutputFailure for the caller to say. Samples
// of more than 8 bits are refused (0). 1 on success.
int WriteJpegFile(const BYTE* pixels, const char* path, int width, int height, int colourType, int quality,
                  int bits, int components);

// Why this thread's last JPEG file could not be written: the system's error number (ENOSPC for a full disk,
// EROFS or EACCES for a read-only target...), or 0 when its last write or export did not fail at the target
// (it succeeded, or the DICOM file could not be read or its frame shown). Set by WriteJpegFile and cleared
// at the start of every export.
int JpegWriteError();
void ClearJpegWriteError();
// JpegWriteError of the writer that ExportDicomToJpeg used on this thread, for programs that reach the writer
// through the codec table.
int JpegExportWriteError();

// How the writer opens the file aside (a native path) for writing ("wb"); tests replace it to make the medium
// refuse or run out of room. nullptr restores the default.
using JpegFileOpener = std::FILE* (*)(const char* path);
JpegFileOpener SetJpegFileOpener(JpegFileOpener opener);

// The fatal-error routine of the compressor: formats the library's message and goes back to the writer's
// jump point; it never returns.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* info);
