#pragma once
// The display form of the dates and times of the overlay texts.
#include <cstddef>

// Rewrites a DICOM date (YYYYMMDD) as DD/MM/YYYY, or a time (HHMMSS, anything after the seconds dropped) as
// HHhMMmSS, in place in a buffer of `size` bytes (11 at least). A text that does not start with the 8 or 6
// digits is left as it is, so an odd value never turns into a date that was not in the file. False for a
// null or too small buffer.
bool FormatDicomDateTime(char* text, std::size_t size, bool asDate);
