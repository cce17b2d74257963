/*
 * Clearing the list destroys its records, which the list owns.
 */
#include "tools/CPrintFormat.h"

CPrintFormat::CPrintFormat() = default;

CPrintFormat::~CPrintFormat() = default;

void DeleteAllPrintFormats(PrintFormatList& formats) {
    formats.clear();
}
