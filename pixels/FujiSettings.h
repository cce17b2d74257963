#pragma once
// Machine settings of the pixel pipeline read from the registry once per process: the Fuji CR filter of
// each kind of examination and purpose ("SOFTWARE\Q7M\TARVINO1.0\FujiCR"), and the display interpolation
// quality QualityDraw ("SOFTWARE\Q7M\TARVINO1.0\Générale"). Never written back.
#include <atomic>

#include "pixels/FujiCurves.h"

enum FujiExamKind { FUJI_KIND_MAMMO = 0, FUJI_KIND_OTHER = 1 };
enum FujiPurpose { FUJI_PURPOSE_SCREEN = 0, FUJI_PURPOSE_PRINT = 1, FUJI_PURPOSE_SEND = 2 };

// 0 to 7 once read (7 when the registry holds no usable value), -1 until then; the display bitmap takes its
// interpolation mode from it.
extern std::atomic<int> QualityDraw;

// Reads QualityDraw when it is still -1 and returns it: a value starting with "0" to "6" gives 0 to 6,
// anything else, a missing value or a failure 7.
int ReadQualityDraw();

// Reads "ScreenMammo", "ScreenConv", "PrintMammo", "PrintConv", "SendMammo" and "SendConv" the first time;
// a value equal (case included) to one of the FujiFilterText texts sets that code, any other value or a
// missing one keeps FUJI_NO_FILTER. Later calls read nothing.
void ReadFujiFilterSettings();

// The setting of a kind and purpose as read; FUJI_NO_FILTER before ReadFujiFilterSettings or out of range.
FujiFilterCode GetFujiFilterSetting(int kind, int purpose);

// Forgets what was read, so the next calls read the registry again; for tests that relocate the registry.
void ForgetPixelRegistrySettings();
